#pragma once
// The GstDevice behind one file source (see FileSources.h) and the element
// it creates: a bin playing the file as a camera.
//   image:  filesrc ! decodebin ! imagefreeze (live) ! videoconvert
//   video:  filesrc ! decodebin ! clocksync ! videoconvert, seeking back to
//           the start whenever the file ends
// The path is only ever set as filesrc's "location" property.

#include <gst/gst.h>

#include <string>

namespace ruvqr::capture {

// Frame rate a frozen picture is offered at.
inline constexpr int StillFrameRate = 30;

// A new device (floating reference) for `path`, named after the file's base
// name. Probes the file to learn its caps; a file that cannot be probed gets
// placeholder caps (640 x 480 BGR) and fails with its reason when played.
GstDevice *NewFileSourceDevice(const std::string &path);

// The bin that plays `path` (floating reference), or null when the needed
// GStreamer elements are missing.
GstElement *NewFileSourceElement(const std::string &path, bool still, const char *name);

// Before a video bin is stopped: waits for a seek back to the start that is
// under way and refuses any later one. Any other element is left alone.
// Must not be called with the pipeline's state lock held.
void StopFileSourceSeeks(GstElement *element);

} // namespace ruvqr::capture
