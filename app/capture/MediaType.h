#pragma once
// One fixed media type a device can deliver: raw video in one pixel format or
// Motion-JPEG, at one size and frame rate.

#include "capture/GstRef.h"

#include <string>

namespace ruvqr::capture {

struct TMediaType {
  static constexpr const char *RawVideo = "video/x-raw";
  static constexpr const char *Jpeg = "image/jpeg";

  std::string Media;       // RawVideo or Jpeg
  std::string PixelFormat; // GStreamer raw format name ("YUY2", "NV12"...); "MJPG" for Jpeg
  int Width = 0;
  int Height = 0;
  int FpsNumerator = 0; // frame rate as a fraction; 0/1 when the device gives none
  int FpsDenominator = 1;

  bool IsJpeg() const { return Media == Jpeg; }
  // One line, e.g. "640 x 480  YUY2  30 fps" or "1280 x 720  MJPG  29.97 fps".
  // Built from the fields only, so it is the same on every run and locale.
  std::string Description() const;
  // Fixed caps asking the device for exactly this type (for a capsfilter).
  TCapsPtr Caps() const;

  bool operator==(const TMediaType &) const = default;
};

} // namespace ruvqr::capture
