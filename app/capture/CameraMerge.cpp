/*
 * Reduces a raw device listing to one entry per camera, and tells whether a remembered name fits
 * such an entry. MergeCameras passes over the listing twice: first it takes PipeWire's entries,
 * then it folds each V4L2 entry into the PipeWire entry with the same device node, or appends it
 * as a camera of its own. The aliases gathered on the way are what CameraKnownAs searches.
 */
#include "capture/CameraMerge.h"

#include <algorithm>
#include <string_view>

namespace ruvqr::capture {

namespace {

// WirePlumber names a PipeWire node made from a V4L2 device "<product> (V4L2)".
constexpr std::string_view WirePlumberSuffix = " (V4L2)";

std::string WithoutSuffix(const std::string &name) {
  // "HD Webcam (V4L2)" gives "HD Webcam"; a name that is nothing but the suffix stays whole rather
  // than becoming empty.
  if (name.size() > WirePlumberSuffix.size() && name.ends_with(WirePlumberSuffix))
    return name.substr(0, name.size() - WirePlumberSuffix.size());
  return name;
}

void AddAlias(TListedDevice &device, const std::string &alias) {
  if (alias.empty() || alias == device.Name)
    return;
  if (std::find(device.Aliases.begin(), device.Aliases.end(), alias) == device.Aliases.end())
    device.Aliases.push_back(alias);
}

// The V4L2 device node behind a PipeWire node; empty when it has none.
std::string V4l2NodeOf(const TListedDevice &pipewire) {
  std::string path = pipewire.Property("api.v4l2.path");
  if (path.empty()) {
    // Fallback when the path property is empty: "v4l2:/dev/video0" gives "/dev/video0".
    const std::string object = pipewire.Property("object.path");
    if (object.starts_with("v4l2:"))
      path = object.substr(5);
  }
  return path;
}

} // namespace

std::vector<TListedDevice> MergeCameras(const std::vector<TListedDevice> &listed) {
  std::vector<TListedDevice> cameras;
  for (const TListedDevice &device : listed) {
    if (device.Provider != PipeWireProvider)
      continue;
    TListedDevice camera = device;
    AddAlias(camera, WithoutSuffix(camera.Name));
    AddAlias(camera, camera.Property("api.v4l2.cap.card"));
    cameras.push_back(std::move(camera));
  }
  // Limits the search below to PipeWire's entries, so V4L2 entries appended later are never merged
  // with each other.
  const std::size_t pipewireCount = cameras.size();
  for (const TListedDevice &device : listed) {
    if (device.Provider != V4l2Provider)
      continue;
    const std::string node = device.Property("device.path");
    // An empty node must not match, or it would pair with any PipeWire entry that has no node
    // either.
    const auto same = std::find_if(
        cameras.begin(), cameras.begin() + pipewireCount,
        [&](const TListedDevice &camera) { return !node.empty() && V4l2NodeOf(camera) == node; });
    if (same != cameras.begin() + pipewireCount) {
      AddAlias(*same, device.Name);
      AddAlias(*same, device.Property("v4l2.device.card"));
      continue;
    }
    TListedDevice camera = device;
    AddAlias(camera, camera.Property("v4l2.device.card"));
    cameras.push_back(std::move(camera));
  }
  return cameras;
}

bool CameraKnownAs(const std::string &cameraName, const std::vector<std::string> &aliases,
                   const std::string &name) {
  if (name.empty())
    return false;
  const auto known = [&](const std::string &candidate) {
    return candidate == cameraName ||
           std::find(aliases.begin(), aliases.end(), candidate) != aliases.end();
  };
  return known(name) || known(WithoutSuffix(name));
}

} // namespace ruvqr::capture
