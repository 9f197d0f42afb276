/*
 * Plays a short tone through a GStreamer pipeline that is built on the first play and reused for
 * later ones. Nothing here waits for the sound: the end of a tone or an error is noticed only when
 * the bus is polled, by the owner or by the next play. An error drops the pipeline, so the
 * following play builds a fresh one.
 */
#include "capture/Beep.h"

#include "capture/GStreamerInit.h"

namespace ruvqr::capture {

namespace {

// 6 buffers of 1024 samples at 44.1 kHz: about 140 ms of 880 Hz.
constexpr int kToneBuffers = 6;
constexpr double kToneFrequency = 880.0;
constexpr double kToneVolume = 0.4;

} // namespace

TBeep::~TBeep() {
  Drop();
}

bool TBeep::Build() {
  if (!InitGStreamer(&FLastError))
    return false;
  auto pipeline = TGstRef<GstElement>::Adopt(gst_pipeline_new("ruvqr-beep"));
  auto source = TGstRef<GstElement>::Adopt(gst_element_factory_make("audiotestsrc", "tone"));
  auto convert = TGstRef<GstElement>::Adopt(gst_element_factory_make("audioconvert", nullptr));
  auto resample = TGstRef<GstElement>::Adopt(gst_element_factory_make("audioresample", nullptr));
  auto sink = TGstRef<GstElement>::Adopt(gst_element_factory_make("autoaudiosink", "speaker"));
  if (!pipeline || !source || !convert || !resample || !sink) {
    FLastError = "The GStreamer elements for the beep are not installed.";
    return false;
  }
  g_object_set(source.get(), "num-buffers", kToneBuffers, "freq", kToneFrequency, "volume",
               kToneVolume, nullptr);
  gst_bin_add_many(GST_BIN(pipeline.get()), source.get(), convert.get(), resample.get(), sink.get(),
                   nullptr);
  if (!gst_element_link_many(source.get(), convert.get(), resample.get(), sink.get(), nullptr)) {
    FLastError = "The beep's elements cannot be linked.";
    return false;
  }
  // The members are set only once every step has succeeded, so FPipeline and FBus are either both
  // set or both empty.
  FBus = TGstRef<GstBus>::Adopt(gst_element_get_bus(pipeline.get()));
  FPipeline = std::move(pipeline);
  return true;
}

void TBeep::Drop() {
  if (!FPipeline)
    return;
  // GStreamer requires an element to be in the NULL state before its last reference goes.
  gst_element_set_state(FPipeline.get(), GST_STATE_NULL);
  FBus.reset();
  FPipeline.reset();
}

// Polling first counts a tone that has already ended, before the flush below discards its message.
// A tone still sounding is cut off and never reaches FPlayed.
bool TBeep::Play() {
  Poll();
  if (!FPipeline && !Build())
    return false;
  // From READY the source starts again at its first buffer.
  gst_element_set_state(FPipeline.get(), GST_STATE_READY);
  // Flushing empties the bus, so a late end-of-stream from the previous tone is not counted for
  // this one.
  gst_bus_set_flushing(FBus.get(), TRUE);
  gst_bus_set_flushing(FBus.get(), FALSE);
  if (gst_element_set_state(FPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    FLastError = "The beep cannot be played.";
    Drop();
    return false;
  }
  ++FStarted;
  return true;
}

// Returns true only when the beep failed; a finished tone just raises FPlayed.
bool TBeep::Poll() {
  if (!FBus)
    return false;
  while (FBus) {
    const TMessagePtr message = PopErrorOrEndOfStream(FBus.get());
    if (!message)
      return false;
    if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) {
      ++FPlayed;
      gst_element_set_state(FPipeline.get(), GST_STATE_READY);
    } else {
      GError *error = nullptr;
      gst_message_parse_error(message.get(), &error, nullptr);
      const TErrorPtr owned(error);
      FLastError = owned && owned->message != nullptr ? owned->message : "The beep failed.";
      Drop();
      return true;
    }
  }
  return false;
}

} // namespace ruvqr::capture
