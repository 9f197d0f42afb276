#pragma once
// The GstDevice the window uses for a camera the device lister reported (see
// ListedDevice.h). It opens the camera with an element made in this process
// from the camera's address alone, never through the provider that listed it:
//   PipeWire  pipewiresrc, target-object = the node's object.serial
//             (path = object.id where target-object is unknown)
//   V4L2      v4l2src, device = the device node
// Devices of other providers cannot be made (null).

#include "capture/ListedDevice.h"

#include <gst/gst.h>

namespace ruvqr::capture {

// A new device (floating reference) for `listed`; null when its provider is
// not one of the two above or its caps do not parse. Its properties are the
// listed ones plus "ruvqr.aliases" (the aliases, one per line).
GstDevice *NewListedCamera(const TListedDevice &listed);

} // namespace ruvqr::capture
