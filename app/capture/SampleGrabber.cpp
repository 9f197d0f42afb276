#include "capture/SampleGrabber.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

namespace ruvqr::capture {

namespace {

// Copies a BGR sample into `bitmap`, row by row with the sample's own stride
// (taken from the buffer's video meta when it has one, else from the caps).
bool CopySample(GstSample *sample, TBitmap &bitmap) {
  GstCaps *caps = gst_sample_get_caps(sample);
  GstBuffer *buffer = gst_sample_get_buffer(sample);
  GstVideoInfo info;
  if (caps == nullptr || buffer == nullptr || !gst_video_info_from_caps(&info, caps) ||
      GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGR)
    return false;
  GstVideoFrame frame;
  // gst_video_frame_map applies the GstVideoMeta (offsets, strides) if present.
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
    return false;
  const int width = GST_VIDEO_FRAME_WIDTH(&frame);
  const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
  const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
  const auto *data = static_cast<const std::uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
  const bool usable = width > 0 && height > 0 && stride >= 3 * width && data != nullptr;
  if (usable)
    bitmap.Assign(data, width, height, stride, TPixelFormat::pf24bit);
  gst_video_frame_unmap(&frame);
  return usable;
}

} // namespace

bool TSampleGrabber::Grab(TBitmap &bitmap, std::chrono::milliseconds timeout) {
  const std::lock_guard lock(FLock);
  if (FSink) {
    auto *sink = GST_APP_SINK(FSink.get());
    // Only wait while no frame at all has arrived; otherwise take a newer
    // frame if there is one and keep the last one if not.
    const GstClockTime wait =
        FLast ? 0
              : static_cast<GstClockTime>(std::max<std::int64_t>(0, timeout.count())) * GST_MSECOND;
    if (GstSample *pulled = gst_app_sink_try_pull_sample(sink, wait)) {
      const TSamplePtr fresh(pulled);
      // appsink reuses its sample object and changes it in place when new
      // caps arrive, so it must not stay referenced here: keep a sample of
      // our own around the same (reference-counted) buffer instead.
      FLast.reset(gst_sample_new(gst_sample_get_buffer(fresh.get()),
                                 gst_sample_get_caps(fresh.get()), nullptr, nullptr));
      ++FTaken;
    }
  }
  if (FLast && CopySample(FLast.get(), bitmap))
    return true;
  bitmap.SetSize(0, 0);
  return false;
}

std::optional<std::chrono::nanoseconds> TSampleGrabber::LastTimestamp() const {
  const std::lock_guard lock(FLock);
  if (!FLast)
    return std::nullopt;
  GstBuffer *buffer = gst_sample_get_buffer(FLast.get());
  if (buffer == nullptr || !GST_BUFFER_PTS_IS_VALID(buffer))
    return std::nullopt;
  return std::chrono::nanoseconds(static_cast<std::int64_t>(GST_BUFFER_PTS(buffer)));
}

std::uint64_t TSampleGrabber::FramesTaken() const {
  const std::lock_guard lock(FLock);
  return FTaken;
}

void TSampleGrabber::Attach(GstElement *appSink) {
  const std::lock_guard lock(FLock);
  FSink = TGstRef<GstElement>::Borrow(appSink);
  FLast.reset();
  FTaken = 0;
}

void TSampleGrabber::Detach() {
  const std::lock_guard lock(FLock);
  FSink.reset();
  FLast.reset();
}

} // namespace ruvqr::capture
