/*
 * Plays a file just far enough to learn its video format. A temporary pipeline is taken to PAUSED,
 * and decodebin announces each stream on a streaming thread, where the pad handler gives it a sink
 * and records the first video one in state guarded by a lock. The calling thread meanwhile blocks
 * on the bus until preroll finishes, an error arrives or time runs out. It then reads the caps
 * from the recorded sink, shuts the pipeline down and reduces the caps to four fields.
 */
#include "capture/FileProbe.h"

#include <algorithm>
#include <mutex>

namespace ruvqr::capture {

namespace {

// Bounds the wait for a bus message only; the state changes before and after it are not counted.
constexpr GstClockTime ProbeTimeout = 5 * GST_SECOND;

// Shared with the pad-added handler, which runs on a streaming thread.
struct TProbeState {
  GstElement *Pipeline = nullptr; // borrowed from the probe below
  std::mutex Lock;
  TGstRef<GstElement> VideoSink; // the fakesink behind the first video pad
};

void OnPadAdded(GstElement * /*decodebin*/, GstPad *pad, gpointer data) {
  auto &state = *static_cast<TProbeState *>(data);
  const TCapsPtr caps(gst_pad_query_caps(pad, nullptr));
  // The first caps structure decides. The prefix also matches encoded video, which ProbeFile turns
  // down later because it is not video/x-raw.
  const bool video =
      caps && gst_caps_get_size(caps.get()) > 0 &&
      g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)), "video/");
  // Every stream goes into a fakesink so that none of them stalls the others.
  GstElement *sink = gst_element_factory_make("fakesink", nullptr);
  if (sink == nullptr)
    return;
  g_object_set(sink, "sync", FALSE, nullptr);
  gst_bin_add(GST_BIN(state.Pipeline), sink);
  const TGstRef<GstPad> sinkPad = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(sink, "sink"));
  gst_pad_link(pad, sinkPad.get());
  // The pipeline is already changing state when pads appear, and a new element starts in NULL, so
  // without this the sink would not take data and preroll could not finish.
  gst_element_sync_state_with_parent(sink);
  const std::lock_guard lock(state.Lock);
  // With two video streams the one announced first is kept; the second is still drained by its own
  // sink.
  if (video && !state.VideoSink)
    state.VideoSink = TGstRef<GstElement>::Borrow(sink);
}

std::string ErrorMessage(GstMessage *message) {
  GError *raw = nullptr;
  gst_message_parse_error(message, &raw, nullptr);
  const TErrorPtr error(raw);
  return error && error->message != nullptr ? error->message : "The file cannot be decoded.";
}

} // namespace

TFileProbe ProbeFile(const std::string &path) {
  TFileProbe result;
  const auto pipeline = TGstRef<GstElement>::Adopt(gst_pipeline_new("ruvqr-probe"));
  GstElement *source = gst_element_factory_make("filesrc", nullptr);
  GstElement *decoder = gst_element_factory_make("decodebin", nullptr);
  if (!pipeline || source == nullptr || decoder == nullptr) {
    // Outside a bin these elements still carry a floating reference; sinking it first makes the
    // unref a proper release.
    if (source != nullptr)
      gst_object_unref(gst_object_ref_sink(source));
    if (decoder != nullptr)
      gst_object_unref(gst_object_ref_sink(decoder));
    result.Error = "The GStreamer elements filesrc and decodebin are not installed.";
    return result;
  }
  g_object_set(source, "location", path.c_str(), nullptr);
  gst_bin_add_many(GST_BIN(pipeline.get()), source, decoder, nullptr);
  gst_element_link(source, decoder);

  TProbeState state;
  state.Pipeline = pipeline.get();
  const gulong handler = g_signal_connect(decoder, "pad-added", G_CALLBACK(OnPadAdded), &state);
  const auto bus = TGstRef<GstBus>::Adopt(gst_element_get_bus(pipeline.get()));

  // PAUSED is enough: each sink prerolls with one buffer, which fixes the caps without playing the
  // file.
  if (gst_element_set_state(pipeline.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE) {
    const auto wanted = static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR);
    const TMessagePtr message(gst_bus_timed_pop_filtered(bus.get(), ProbeTimeout, wanted));
    if (!message) {
      result.Error = "The file could not be decoded in time.";
    } else if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
      result.Error = ErrorMessage(message.get());
    } else {
      const std::lock_guard lock(state.Lock);
      if (!state.VideoSink) {
        result.Error = "The file holds no video.";
      } else {
        const auto pad =
            TGstRef<GstPad>::Adopt(gst_element_get_static_pad(state.VideoSink.get(), "sink"));
        result.Caps.reset(gst_pad_get_current_caps(pad.get()));
        if (!result.Caps)
          result.Error = "The file's video format is unknown.";
      }
    }
  } else {
    // The failure has already happened, so this takes an error that is waiting and does not block.
    const TMessagePtr message(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
    result.Error = message ? ErrorMessage(message.get()) : "The file cannot be opened.";
  }
  // Going to NULL stops the streaming threads, so the handler can no longer touch the state on
  // this stack; keep this ahead of the disconnect and of every return.
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  g_signal_handler_disconnect(decoder, handler);
  {
    const std::lock_guard lock(state.Lock);
    state.VideoSink.reset();
  }

  if (result.Caps) {
    const GstStructure *decoded = gst_caps_get_structure(result.Caps.get(), 0);
    const char *format = gst_structure_get_string(decoded, "format");
    int width = 0;
    int height = 0;
    int numerator = 0;
    int denominator = 1;
    gst_structure_get_int(decoded, "width", &width);
    gst_structure_get_int(decoded, "height", &height);
    gst_structure_get_fraction(decoded, "framerate", &numerator, &denominator);
    if (format == nullptr || width <= 0 || height <= 0 ||
        !g_str_equal(gst_structure_get_name(decoded), "video/x-raw")) {
      result.Caps.reset();
      result.Error = "The file's video cannot be decoded.";
      return result;
    }
    // A missing frame rate leaves the defaults 0/1, so the file counts as a still; 30000/1001
    // counts as moving video.
    result.Still = numerator <= 0;
    // The format string belongs to the old caps. The new caps copy it before reset releases the
    // old ones, so do not clear them first.
    result.Caps.reset(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format, "width",
                                          G_TYPE_INT, width, "height", G_TYPE_INT, height,
                                          "framerate", GST_TYPE_FRACTION, numerator,
                                          std::max(1, denominator), nullptr));
  }
  return result;
}

} // namespace ruvqr::capture
