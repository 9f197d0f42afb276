#include "capture/GStreamerInit.h"

#include "capture/GstRef.h"

namespace ruvqr::capture {

bool InitGStreamer(std::string *error) {
  GError *raw = nullptr;
  // gst_init_check is idempotent and thread-safe after the first success.
  if (gst_init_check(nullptr, nullptr, &raw))
    return true;
  const TErrorPtr failure(raw);
  if (error != nullptr)
    *error = std::string("GStreamer cannot be initialised: ") +
             (failure ? failure->message : "unknown reason");
  return false;
}

} // namespace ruvqr::capture
