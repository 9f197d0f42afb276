#pragma once
// Copies the newest frame of a capture graph into a TBitmap. The graph owns
// one grabber and attaches it to its appsink while it is built.

#include "Bitmap.h"
#include "capture/GstRef.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace ruvqr::capture {

class TSampleGrabber {
public:
  // Copies the newest frame into `bitmap` (24-bit B, G, R rows). Takes a frame
  // the sink received since the last call if there is one, otherwise keeps
  // the previous frame; waits at most `timeout` (never blocks longer) when no
  // frame has arrived yet. Without any frame `bitmap` becomes empty and the
  // result is false.
  bool Grab(TBitmap &bitmap, std::chrono::milliseconds timeout = std::chrono::milliseconds(10));
  // Presentation time of the frame Grab() last copied, when it had one.
  std::optional<std::chrono::nanoseconds> LastTimestamp() const;
  // Number of distinct frames taken from the sink since Attach().
  std::uint64_t FramesTaken() const;

  // Called by the capture graph: bind to an appsink delivering BGR samples /
  // let go of it and of the last frame.
  void Attach(GstElement *appSink);
  void Detach();

private:
  mutable std::mutex FLock;
  TGstRef<GstElement> FSink;
  TSamplePtr FLast;
  std::uint64_t FTaken = 0;
};

} // namespace ruvqr::capture
