#pragma once
// One entry per camera. A V4L2 camera is seen twice on a desktop with
// PipeWire: by GStreamer's V4L2 provider as its device node, and by the
// PipeWire provider as the node PipeWire made of it. MergeCameras keeps
// PipeWire's entry when both list the camera (the device node then stays
// free for PipeWire, which shares the camera between programs) and the V4L2
// entry when PipeWire does not list it (PipeWire absent or not running).
//
// The two providers name a camera differently ("HD Webcam (V4L2)" against
// "HD Webcam"), so every kept entry carries the other names of its camera as
// aliases: the name the other provider gave it, and its V4L2 card name. A
// camera remembered under one name is found again when the other provider
// lists it (CameraKnownAs).

#include "capture/ListedDevice.h"

#include <string>
#include <vector>

namespace ruvqr::capture {

// The entries to show, in order: PipeWire's cameras, then the V4L2 cameras
// PipeWire does not list; entries of providers the window cannot open are
// left out.
std::vector<TListedDevice> MergeCameras(const std::vector<TListedDevice> &listed);

// True when `name` is the camera's name, one of its aliases, or a name that
// WirePlumber's " (V4L2)" suffix turns into one of them.
bool CameraKnownAs(const std::string &cameraName, const std::vector<std::string> &aliases,
                   const std::string &name);

} // namespace ruvqr::capture
