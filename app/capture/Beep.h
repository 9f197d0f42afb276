#pragma once
// TBeep: the short tone that announces a new result, played through
// GStreamer's audio output (autoaudiosink), so that it sounds on every
// desktop, X11 or Wayland, wherever the sound goes. The pipeline
//   audiotestsrc (sine, ~140 ms) -> audioconvert -> audioresample -> autoaudiosink
// is built once and replayed; Poll() reads its bus on the caller's thread
// (no GLib main loop needed).

#include "capture/GstRef.h"

#include <string>

namespace ruvqr::capture {

class TBeep {
public:
  TBeep() = default;
  ~TBeep();
  TBeep(const TBeep &) = delete;
  TBeep &operator=(const TBeep &) = delete;

  // Starts the tone (from its beginning when it is still sounding). False
  // when GStreamer cannot play it; the caller then falls back to another
  // beep. After a failure the next Play tries again from scratch.
  bool Play();
  // Reads the pipeline's bus: counts tones that ran to their end, and drops
  // the pipeline after an error. True when a tone failed (it was not heard).
  bool Poll();

  // Tones started, and tones that went through the audio sink to their end.
  unsigned Started() const { return FStarted; }
  unsigned Played() const { return FPlayed; }
  // Reason of the last failure (English, for the log).
  const std::string &LastError() const { return FLastError; }

private:
  bool Build();
  void Drop();

  TGstRef<GstElement> FPipeline;
  TGstRef<GstBus> FBus;
  unsigned FStarted = 0;
  unsigned FPlayed = 0;
  std::string FLastError;
};

} // namespace ruvqr::capture
