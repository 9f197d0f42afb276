#pragma once
// The files every capture test works on, written once per test process into
// a fresh temporary folder and registered as file sources in this order:
//   pattern641.png         641 x 481 picture, pixel (x, y) = PatternColour(x, y)
//   small.png              64 x 48 picture of the same pattern
//   USB Video Capture.png  a picture under a name the camera list hides
//   loop.avi               1 s Motion-JPEG video, 320 x 240, 10 frames at 10 fps
//   corrupt.png            text bytes under a picture's name
//   missing.png            never created
// A second registration, made afterwards, adds SecondName (32 x 32 pattern),
// a name that would break or change a pipeline pasted together from text.

#include "capture/VideoDevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ruvqr::capture::test {

struct TCaptureFiles {
  std::string Folder;
  std::string Pattern;
  std::string Small;
  std::string Hidden;
  std::string Video;
  std::string Corrupt;
  std::string Missing;
  std::string Second;

  // Base names in registration order (first provider, then the second).
  std::vector<std::string> Names() const;
};

inline constexpr int VideoFrames = 10;
inline constexpr const char *SecondName = "shot ! fakesink name=\"x\" $HOME.png";

// 0xRRGGBB of the test pattern at (x, y): every byte depends on the position,
// so swapped channels, shifted rows or a wrong stride all change it.
inline std::uint32_t PatternColour(int x, int y) {
  const auto r = static_cast<std::uint32_t>(x & 0xFF);
  const auto g = static_cast<std::uint32_t>(y & 0xFF);
  const auto b = static_cast<std::uint32_t>((x * 3 + y * 7 + (x >> 8) * 101) & 0xFF);
  return (r << 16) | (g << 8) | b;
}

// The files of this process (created by the test environment in main.cpp).
const TCaptureFiles &Files();
// Creates the files and registers them; fails the process on error.
void CreateAndRegisterFiles(TCaptureFiles &files);
void RemoveFiles(const TCaptureFiles &files);

// The first enumerated device with this friendly name (empty if none).
TVideoDevice FindDevice(const std::string &friendlyName);

} // namespace ruvqr::capture::test
