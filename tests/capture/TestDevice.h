#pragma once
// A device for tests that real cameras cannot be: its element is a fixed
// pipeline description (videotestsrc based), so the tests can have a camera
// that delivers Motion-JPEG, fails mid-stream or stops delivering frames.

#include "capture/VideoDevice.h"

#include <string>

namespace ruvqr::capture::test {

// `description` becomes the device's element (a bin whose unlinked source pad
// is ghosted); `caps` is what the device says it offers.
TVideoDevice MakeTestDevice(const std::string &name, const std::string &description,
                            const std::string &caps);

} // namespace ruvqr::capture::test
