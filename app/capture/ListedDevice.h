#pragma once
// A video source as the device lister (ruvwebcamqr-devices) reports it: which
// provider listed it, its display name, its caps and its properties. The
// lister runs in a process of its own (see DeviceLister.h), so a listing
// travels as text: one line per device, each a serialized GstStructure, and a
// last line "end" that tells a complete listing from a cut-off one.

#include <optional>
#include <string>
#include <vector>

#include <gst/gst.h>

namespace ruvqr::capture {

// Providers whose devices the window can open by themselves.
inline constexpr const char *PipeWireProvider = "pipewire";
inline constexpr const char *V4l2Provider = "v4l2";

struct TListedDevice {
  std::string Provider;   // PipeWireProvider, V4l2Provider or the device's GType name
  std::string Name;       // display name
  std::string Caps;       // serialized GstCaps
  std::string Properties; // serialized GstStructure; may be empty
  // Other names the same camera goes by (another provider's name for it,
  // the V4L2 card name); filled by MergeCameras.
  std::vector<std::string> Aliases;

  // One property as text (strings as they are, numbers in decimal); empty
  // when it is missing.
  std::string Property(const char *key) const;
  bool operator==(const TListedDevice &) const = default;
};

// The record of a GstDevice (its provider from the device's type).
TListedDevice DescribeDevice(GstDevice *device);

// The listing text of `devices` (ends with the line "end").
std::string WriteListing(const std::vector<TListedDevice> &devices);
// The devices of a listing; nullopt when the text is not a complete listing
// (no "end" line, or a line that does not parse).
std::optional<std::vector<TListedDevice>> ReadListing(const std::string &text);

} // namespace ruvqr::capture
