#pragma once
// File sources: image or video files offered as cameras. RegisterFileSources
// registers an in-process GstDeviceProvider (class "Video/Source") whose
// devices play the files, so the device enumerator lists them next to real
// cameras and the capture graph captures them like any camera:
//   - an image file (a decoded stream without frame rate) is shown frozen,
//     as a live 30 fps stream;
//   - a video file plays in real time and starts over at its end.
// Each device's friendly name is the file's base name. A file that cannot be
// read or decoded is still listed (one placeholder media type, 640 x 480 BGR
// 30 fps) so that choosing it reports the reason through the capture graph's
// error path.

#include <gst/gst.h>

#include <string>
#include <vector>

namespace ruvqr::capture {

// Offers `paths` (in that order) as devices of the in-process provider. Can
// be called more than once; every call appends its files after those of the
// earlier calls. Returns false with a
// reason in `error` when GStreamer cannot register the provider.
bool RegisterFileSources(const std::vector<std::string> &paths, std::string *error = nullptr);

// Withdraws the devices of `paths` (every registration of each path), as if
// they were unplugged: a watching device monitor is told they were removed.
void RemoveFileSources(const std::vector<std::string> &paths);

// A number that changes whenever files are offered or withdrawn (0 before
// the first registration).
unsigned FileSourcesGeneration();

// The devices of the files offered now (new references, in order), probed
// afresh.
GList *ProbeFileSources();

} // namespace ruvqr::capture
