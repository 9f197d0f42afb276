#pragma once
// Finds out what a media file decodes to, by prerolling
// filesrc ! decodebin ! fakesink for a moment.

#include "capture/GstRef.h"

#include <string>

namespace ruvqr::capture {

struct TFileProbe {
  TCapsPtr Caps;      // video/x-raw with format, width, height, framerate; null on failure
  bool Still = false; // no frame rate: a single picture
  std::string Error;  // readable reason when Caps is null
};

// Probes `path`; never throws. Gives up after a few seconds.
TFileProbe ProbeFile(const std::string &path);

} // namespace ruvqr::capture
