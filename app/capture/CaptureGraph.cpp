#include "capture/CaptureGraph.h"

#include "capture/FileSourceDevice.h"
#include "capture/GStreamerInit.h"

#include <gst/app/gstappsink.h>

#include <initializer_list>
#include <string_view>
#include <vector>

namespace ruvqr::capture {

namespace {

// The readable part of a bus error: its message, plus the last line of the
// debug text when that line is plain words (e.g. "No such file or directory"
// or "streaming stopped, reason not-negotiated (-4)") rather than a code path.
struct TBusError {
  TCaptureErrorKind Kind = TCaptureErrorKind::DeviceFailed;
  std::string Text;
};

// What kind of trouble a bus error stands for: a missing plugin, a format
// the device refuses, a device held by another program, or anything else the
// device reports.
TCaptureErrorKind KindOf(const GError *error, std::string_view debug) {
  if (error == nullptr)
    return TCaptureErrorKind::DeviceFailed;
  if ((error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) ||
      (error->domain == GST_STREAM_ERROR && error->code == GST_STREAM_ERROR_CODEC_NOT_FOUND))
    return TCaptureErrorKind::MissingElement;
  if ((error->domain == GST_STREAM_ERROR && error->code == GST_STREAM_ERROR_FORMAT) ||
      debug.find("not-negotiated") != std::string_view::npos)
    return TCaptureErrorKind::MediaTypeRefused;
  if (error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_BUSY)
    return TCaptureErrorKind::DeviceBusy;
  return TCaptureErrorKind::DeviceFailed;
}

TBusError ErrorText(GstMessage *message) {
  GError *rawError = nullptr;
  gchar *rawDebug = nullptr;
  gst_message_parse_error(message, &rawError, &rawDebug);
  const TErrorPtr error(rawError);
  const TGCharPtr debug(rawDebug);
  const TCaptureErrorKind kind = KindOf(error.get(), debug ? debug.get() : "");
  std::string text = error && error->message != nullptr ? error->message : "Unknown error.";
  if (debug) {
    std::string_view detail(debug.get());
    if (const auto newline = detail.rfind('\n'); newline != std::string_view::npos)
      detail.remove_prefix(newline + 1);
    if (!detail.empty() && detail.find(".c(") == std::string_view::npos &&
        text.find(detail) == std::string::npos)
      text += " (" + std::string(detail) + ")";
  }
  return TBusError{kind, text};
}

// The error waiting on `bus`, if any (empty text when none).
TBusError PendingBusError(GstBus *bus) {
  if (bus == nullptr)
    return {};
  const TMessagePtr message(gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR));
  return message ? ErrorText(message.get()) : TBusError{};
}

TGstRef<GstElement> MakeElement(const char *factory, const char *name, std::string &missing) {
  auto element = TGstRef<GstElement>::Adopt(gst_element_factory_make(factory, name));
  if (!element && missing.empty())
    missing = factory;
  return element;
}

} // namespace

std::string PackageOfElement(const std::string &factory) {
  static const struct {
    const char *Factory;
    const char *Package;
  } packages[] = {
      {"capsfilter", "libgstreamer1.0-0"},
      {"videoconvert", "gstreamer1.0-plugins-base"},
      {"appsink", "gstreamer1.0-plugins-base"},
      {"decodebin", "gstreamer1.0-plugins-base"},
      {"audiotestsrc", "gstreamer1.0-plugins-base"},
      {"audioconvert", "gstreamer1.0-plugins-base"},
      {"jpegdec", "gstreamer1.0-plugins-good"},
      {"imagefreeze", "gstreamer1.0-plugins-good"},
      {"autoaudiosink", "gstreamer1.0-plugins-good"},
  };
  for (const auto &p : packages)
    if (factory == p.Factory)
      return p.Package;
  return {};
}

TCaptureGraph::~TCaptureGraph() {
  Clear();
}

bool TCaptureGraph::Start(const TVideoDevice &device, const TMediaType &type) {
  Clear();
  ClearError();
  FType = type;
  FDeviceName = device.FriendlyName();
  std::string reason;
  if (!InitGStreamer(&reason)) {
    Fail(TCaptureErrorKind::GStreamerUnusable, reason);
    return false;
  }
  if (!device.Valid() || type.Width <= 0 || type.Height <= 0) {
    Fail(TCaptureErrorKind::NothingSelected, "No camera or media type is selected.");
    return false;
  }
  if (!Build(device, type))
    return false;
  if (gst_element_set_state(FPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    const TBusError pending = PendingBusError(FBus.get());
    if (pending.Text.empty())
      Fail(TCaptureErrorKind::DeviceFailed, "The camera could not be started.");
    else
      Fail(pending.Kind, pending.Text);
    return false;
  }
  return true;
}

bool TCaptureGraph::Build(const TVideoDevice &device, const TMediaType &type) {
  auto pipeline = TGstRef<GstElement>::Adopt(gst_pipeline_new("ruvqr-capture"));
  auto source = TGstRef<GstElement>::Adopt(gst_device_create_element(device.Moniker(), "camera"));
  if (!pipeline || !source) {
    Fail(TCaptureErrorKind::CannotOpen, "The camera cannot be opened.");
    return false;
  }
  std::string missing;
  auto typeFilter = MakeElement("capsfilter", "mediatype", missing);
  TGstRef<GstElement> decoder;
  if (type.IsJpeg())
    decoder = MakeElement("jpegdec", "jpegdec", missing);
  auto convert = MakeElement("videoconvert", "convert", missing);
  auto bgrFilter = MakeElement("capsfilter", "bgr", missing);
  auto sink = MakeElement("appsink", "grabber", missing);
  if (!missing.empty()) {
    Fail(TCaptureErrorKind::MissingElement,
         "The GStreamer element \"" + missing + "\" is not installed.", missing);
    return false;
  }

  const TCapsPtr typeCaps = type.Caps();
  const TCapsPtr bgrCaps(
      gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", nullptr));
  g_object_set(typeFilter.get(), "caps", typeCaps.get(), nullptr);
  g_object_set(bgrFilter.get(), "caps", bgrCaps.get(), nullptr);
  // The grabber keeps only the newest frame and never waits for the clock.
  // Nor does it take part in prerolling ("async"): a frozen picture is a live
  // source inside a bin whose decodebin changes state asynchronously, and now
  // and then the pipeline never committed an asynchronous grabber to PLAYING,
  // leaving the first frame blocked in its preroll for good.
  g_object_set(sink.get(), "caps", bgrCaps.get(), "max-buffers", 1U, "drop", TRUE, "sync", FALSE,
               "async", FALSE, "enable-last-sample", FALSE, "emit-signals", FALSE, "wait-on-eos",
               FALSE, nullptr);

  std::vector<GstElement *> chain{source.get(), typeFilter.get()};
  if (decoder)
    chain.push_back(decoder.get());
  for (GstElement *element : {convert.get(), bgrFilter.get(), sink.get()})
    chain.push_back(element);
  for (GstElement *element : chain)
    gst_bin_add(GST_BIN(pipeline.get()), element); // the bin takes its own reference
  for (std::size_t i = 0; i + 1 < chain.size(); ++i)
    if (!gst_element_link(chain[i], chain[i + 1])) {
      Fail(TCaptureErrorKind::MediaTypeRefused,
           "The camera cannot deliver the media type " + type.Description() + ".");
      return false;
    }

  FPipeline = std::move(pipeline);
  ++FRun;
  FBus = TGstRef<GstBus>::Adopt(gst_element_get_bus(FPipeline.get()));
  FGrabber.Attach(sink.get());
  return true;
}

void TCaptureGraph::Clear() {
  FGrabber.Detach();
  if (!FPipeline)
    return;
  // A looping video must not be seeking while it goes down.
  const auto source =
      TGstRef<GstElement>::Adopt(gst_bin_get_by_name(GST_BIN(FPipeline.get()), "camera"));
  StopFileSourceSeeks(source.get());
  // Going to NULL is synchronous: afterwards no streaming thread runs and the
  // device is released.
  if (gst_element_set_state(FPipeline.get(), GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE)
    g_warning("ruvqr capture: the capture graph did not stop cleanly");
  if (FBus)
    gst_bus_set_flushing(FBus.get(), TRUE);
  FBus.reset();
  FPipeline.reset();
  ++FRun;
}

TGraphState TCaptureGraph::State() {
  Poll();
  return FPipeline ? TGraphState::gsPlaying : TGraphState::gsStopped;
}

bool TCaptureGraph::Poll() {
  if (!FBus)
    return false;
  while (FBus) {
    const TMessagePtr message = PopErrorOrEndOfStream(FBus.get());
    if (!message)
      return false;
    if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
      const TBusError error = ErrorText(message.get());
      Fail(error.Kind, error.Text);
      return true;
    }
    // A camera does not end on its own: an end of stream means it went away.
    Fail(TCaptureErrorKind::StreamEnded, "The camera stopped delivering frames.");
    return true;
  }
  return false;
}

bool TCaptureGraph::Grab(TBitmap &bitmap, std::chrono::milliseconds timeout) {
  if (State() != TGraphState::gsPlaying) {
    bitmap.SetSize(0, 0);
    return false;
  }
  return FGrabber.Grab(bitmap, timeout);
}

void TCaptureGraph::Fail(TCaptureErrorKind kind, const std::string &reason,
                         const std::string &element) {
  Clear();
  FLastError = FDeviceName.empty() ? reason : FDeviceName + ": " + reason;
  FLastFailure = TCaptureFailure{kind, FDeviceName, element, PackageOfElement(element), reason};
  if (FOnError) {
    const std::string text = FLastError; // the callback may start the graph again
    FOnError(text);
  }
}

} // namespace ruvqr::capture
