#pragma once
// The media types of one device: its caps expanded into fixed entries
// (every combination of listed formats, sizes and frame rates), keeping only
// what the capture graph can turn into BGR frames: raw video and Motion-JPEG.

#include "capture/MediaType.h"
#include "capture/VideoDevice.h"

#include <vector>

namespace ruvqr::capture {

class TMediaTypeList {
public:
  // Replaces the list with the media types of `device` (empty for a device
  // without usable caps).
  void Fill(const TVideoDevice &device);
  // Replaces the list with the expansion of `caps` (may be null). The order
  // follows the caps: structure by structure, then format, size, frame rate
  // as listed; duplicates are dropped. Ranges are fixed to the value nearest
  // 640 x 480 at 30 fps.
  void FillFromCaps(const GstCaps *caps);
  void Clear() { FItems.clear(); }

  int Count() const { return static_cast<int>(FItems.size()); }
  // Item i, 0 <= i < Count(); an empty media type for an index out of range.
  const TMediaType &Item(int i) const;
  // Description of item i; empty for an index out of range.
  std::string Description(int i) const;
  // Index of the first item whose description equals `description`, or -1.
  int IndexOfDescription(const std::string &description) const;
  const std::vector<TMediaType> &Items() const { return FItems; }

private:
  std::vector<TMediaType> FItems;
};

} // namespace ruvqr::capture
