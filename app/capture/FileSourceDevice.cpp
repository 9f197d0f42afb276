#include "capture/FileSourceDevice.h"

#include "capture/FileProbe.h"
#include "capture/GstRef.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace ruvqr::capture {

namespace {

struct RuvqrFileDevice {
  GstDevice Parent;
  gchar *Path;
  gboolean Still;
};
struct RuvqrFileDeviceClass {
  GstDeviceClass ParentClass;
};

GType ruvqr_file_device_get_type();
#define RUVQR_FILE_DEVICE(object)                                                                  \
  (G_TYPE_CHECK_INSTANCE_CAST((object), ruvqr_file_device_get_type(), RuvqrFileDevice))

G_DEFINE_TYPE(RuvqrFileDevice, ruvqr_file_device, GST_TYPE_DEVICE)

GstElement *CreateElement(GstDevice *device, const gchar *name) {
  const RuvqrFileDevice *self = RUVQR_FILE_DEVICE(device);
  return NewFileSourceElement(self->Path, self->Still != FALSE, name);
}

void Finalize(GObject *object) {
  g_free(RUVQR_FILE_DEVICE(object)->Path);
  G_OBJECT_CLASS(ruvqr_file_device_parent_class)->finalize(object);
}

void ruvqr_file_device_class_init(RuvqrFileDeviceClass *klass) {
  GST_DEVICE_CLASS(klass)->create_element = CreateElement;
  G_OBJECT_CLASS(klass)->finalize = Finalize;
}

void ruvqr_file_device_init(RuvqrFileDevice *self) {
  self->Path = nullptr;
  self->Still = FALSE;
}

// --- the bin ---------------------------------------------------------------

// Links decodebin's first video stream to `hold` (imagefreeze / clocksync);
// any other stream ends in a fakesink so it cannot stall the video.
void OnPadAdded(GstElement *decodebin, GstPad *pad, gpointer data) {
  auto *hold = static_cast<GstElement *>(data);
  const auto holdSink = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(hold, "sink"));
  const TCapsPtr caps(gst_pad_query_caps(pad, nullptr));
  const bool video =
      caps && gst_caps_get_size(caps.get()) > 0 &&
      g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)), "video/");
  if (video && !gst_pad_is_linked(holdSink.get()) &&
      gst_pad_link(pad, holdSink.get()) == GST_PAD_LINK_OK)
    return;
  GstObject *parent = gst_element_get_parent(decodebin);
  if (parent == nullptr)
    return;
  GstElement *sink = gst_element_factory_make("fakesink", nullptr);
  if (sink != nullptr) {
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(parent), sink);
    const auto sinkPad = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(sink, "sink"));
    gst_pad_link(pad, sinkPad.get());
    gst_element_sync_state_with_parent(sink);
  }
  gst_object_unref(parent);
}

// Runs outside the streaming thread: a seek to the start, sent upstream from
// clocksync's sink pad into decodebin. It is a segment seek, so the end of
// the file arrives as segment-done instead of end-of-stream, and the seek made
// then need not flush: the next pass follows the last frame seamlessly and
// keeps counting running time, so clocksync stays in real time.
//
// A video bin carries a gate: the seeks pass it, and whoever stops the bin
// closes it first (StopFileSourceSeeks), which waits for a seek under way and
// turns later ones away. Without it a seek could reach the demuxer while the
// bin was going down to NULL, and avidemux crashed on that.
class TSeekGate {
public:
  bool Enter() {
    const std::lock_guard lock(FMutex);
    if (FClosed)
      return false;
    ++FInFlight;
    return true;
  }
  void Leave() {
    {
      const std::lock_guard lock(FMutex);
      --FInFlight;
    }
    FIdle.notify_all();
  }
  void Close() {
    std::unique_lock lock(FMutex);
    FClosed = true;
    FIdle.wait(lock, [this] { return FInFlight == 0; });
  }

private:
  std::mutex FMutex;
  std::condition_variable FIdle;
  bool FClosed = false;
  int FInFlight = 0;
};

constexpr const char *SeekGateKey = "ruvqr-seek-gate";

void DeleteSeekGate(gpointer data) {
  std::unique_ptr<TSeekGate>(static_cast<TSeekGate *>(data));
}

void PushSeekToStart(GstElement *hold, bool flush) {
  const auto holdSink = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(hold, "sink"));
  const auto flags = static_cast<GstSeekFlags>(
      GST_SEEK_FLAG_SEGMENT | (flush ? GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT : 0));
  GstEvent *seek = gst_event_new_seek(1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, 0,
                                      GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
  if (!gst_pad_push_event(holdSink.get(), seek))
    GST_ELEMENT_WARNING(hold, STREAM, FAILED, ("The video cannot start over."), (nullptr));
}

void SeekToStart(GstElement *hold, gpointer data) {
  const bool flush = GPOINTER_TO_INT(data) != 0;
  GstObject *bin = gst_element_get_parent(hold);
  if (bin == nullptr)
    return; // already taken out of its bin: nothing left to loop
  auto *gate = static_cast<TSeekGate *>(g_object_get_data(G_OBJECT(bin), SeekGateKey));
  if (gate != nullptr && gate->Enter()) {
    PushSeekToStart(hold, flush);
    gate->Leave();
  }
  gst_object_unref(bin);
}

void ScheduleSeekToStart(GstPad *pad, bool flush) {
  GstElement *hold = gst_pad_get_parent_element(pad);
  if (hold != nullptr) {
    gst_element_call_async(hold, SeekToStart, GINT_TO_POINTER(flush ? 1 : 0), nullptr);
    gst_object_unref(hold);
  }
}

// Looping state of one video bin; touched only by its streaming thread.
struct TLoop {
  bool SegmentSeekDone = false;
  GstClockTime LastDuration = 0;
  gint64 Offset = 0;
};

void DeleteLoop(gpointer data) {
  std::unique_ptr<TLoop>(static_cast<TLoop *>(data));
}

// Watches what decodebin sends into clocksync:
// - the first segment: switch to segment seeks with one flushing seek;
// - segment-done (or end-of-stream, if the file cannot do segment seeks):
//   the end of the file never leaves the bin; it becomes a seek to the start.
//   The demuxer starts the next pass at the last frame's time, so the pad
//   offset grows by that frame's duration to give it its full turn.
GstPadProbeReturn WatchVideo(GstPad *pad, GstPadProbeInfo *info, gpointer data) {
  auto &loop = *static_cast<TLoop *>(data);
  if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) != 0) {
    const GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (GST_BUFFER_DURATION_IS_VALID(buffer))
      loop.LastDuration = GST_BUFFER_DURATION(buffer);
    return GST_PAD_PROBE_OK;
  }
  switch (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info))) {
  case GST_EVENT_SEGMENT:
    if (!loop.SegmentSeekDone) {
      loop.SegmentSeekDone = true;
      ScheduleSeekToStart(pad, true);
    }
    return GST_PAD_PROBE_OK;
  case GST_EVENT_SEGMENT_DONE:
    loop.Offset += static_cast<gint64>(loop.LastDuration);
    gst_pad_set_offset(pad, loop.Offset);
    ScheduleSeekToStart(pad, false);
    return GST_PAD_PROBE_DROP;
  case GST_EVENT_EOS:
    ScheduleSeekToStart(pad, true);
    return GST_PAD_PROBE_DROP;
  default:
    return GST_PAD_PROBE_OK;
  }
}

std::string BaseName(const std::string &path) {
  const TGCharPtr name(g_path_get_basename(path.c_str()));
  return name ? name.get() : path;
}

} // namespace

GstElement *NewFileSourceElement(const std::string &path, bool still, const char *name) {
  auto bin = TGstRef<GstElement>::Adopt(gst_bin_new(name));
  auto source = TGstRef<GstElement>::Adopt(gst_element_factory_make("filesrc", "file"));
  auto decoder = TGstRef<GstElement>::Adopt(gst_element_factory_make("decodebin", "decoder"));
  auto hold = TGstRef<GstElement>::Adopt(
      gst_element_factory_make(still ? "imagefreeze" : "clocksync", "hold"));
  auto convert = TGstRef<GstElement>::Adopt(gst_element_factory_make("videoconvert", "convert"));
  if (!bin || !source || !decoder || !hold || !convert)
    return nullptr;

  g_object_set(source.get(), "location", path.c_str(), nullptr);
  // A frozen picture behaves like a live camera: frames at the camera's pace.
  if (still)
    g_object_set(hold.get(), "is-live", TRUE, nullptr);
  gst_bin_add_many(GST_BIN(bin.get()), source.get(), decoder.get(), hold.get(), convert.get(),
                   nullptr);
  if (!gst_element_link(source.get(), decoder.get()) ||
      !gst_element_link(hold.get(), convert.get()))
    return nullptr;
  // hold is owned by the bin, which outlives decodebin's signal.
  g_signal_connect(decoder.get(), "pad-added", G_CALLBACK(OnPadAdded), hold.get());
  if (!still) {
    g_object_set_data_full(G_OBJECT(bin.get()), SeekGateKey, std::make_unique<TSeekGate>().release(),
                           DeleteSeekGate);
    const auto holdSink = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(hold.get(), "sink"));
    gst_pad_add_probe(holdSink.get(),
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      WatchVideo, std::make_unique<TLoop>().release(), DeleteLoop);
  }
  const auto convertSource =
      TGstRef<GstPad>::Adopt(gst_element_get_static_pad(convert.get(), "src"));
  if (!gst_element_add_pad(bin.get(), gst_ghost_pad_new("src", convertSource.get())))
    return nullptr;
  // Hand the caller a floating reference, as create_element promises.
  GstElement *result = bin.get();
  gst_object_ref(result);
  bin.reset();
  g_object_force_floating(G_OBJECT(result));
  return result;
}

void StopFileSourceSeeks(GstElement *element) {
  if (element == nullptr)
    return;
  auto *gate = static_cast<TSeekGate *>(g_object_get_data(G_OBJECT(element), SeekGateKey));
  if (gate != nullptr)
    gate->Close();
}

GstDevice *NewFileSourceDevice(const std::string &path) {
  TFileProbe probe = ProbeFile(path);
  TCapsPtr caps;
  if (probe.Caps) {
    caps = std::move(probe.Caps);
    if (probe.Still)
      gst_caps_set_simple(caps.get(), "framerate", GST_TYPE_FRACTION, StillFrameRate, 1, nullptr);
  } else {
    caps.reset(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", "width",
                                   G_TYPE_INT, 640, "height", G_TYPE_INT, 480, "framerate",
                                   GST_TYPE_FRACTION, StillFrameRate, 1, nullptr));
    probe.Still = true;
  }
  GstStructure *properties =
      gst_structure_new("ruvqr-file-source", "device.path", G_TYPE_STRING, path.c_str(), nullptr);
  if (!probe.Error.empty())
    gst_structure_set(properties, "ruvqr.probe-error", G_TYPE_STRING, probe.Error.c_str(), nullptr);
  const std::string name = BaseName(path);
  auto *device = static_cast<GstDevice *>(
      g_object_new(ruvqr_file_device_get_type(), "display-name", name.c_str(), "device-class",
                   "Video/Source", "caps", caps.get(), "properties", properties, nullptr));
  gst_structure_free(properties);
  RuvqrFileDevice *self = RUVQR_FILE_DEVICE(device);
  self->Path = g_strdup(path.c_str());
  self->Still = probe.Still ? TRUE : FALSE;
  return device;
}

} // namespace ruvqr::capture
