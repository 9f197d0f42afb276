#pragma once
// Where the camera-listing helper ruvwebcamqr-devices is: beside the running
// program (the build tree), else in the installed libexec folder, else where
// this build made it. Empty when none of them is an executable file.

#include <string>

namespace ruvqr::app {

std::string DeviceListerPath();

} // namespace ruvqr::app
