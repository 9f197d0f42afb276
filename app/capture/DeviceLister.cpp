#include "capture/DeviceLister.h"

#include "capture/CameraMerge.h"
#include "capture/ChildProcess.h"

#include <glib.h>

namespace ruvqr::capture {

TCameraListing ListCameras(const std::string &listerPath, std::chrono::milliseconds limit,
                           const std::atomic<bool> *cancel) {
  TCameraListing listing;
  if (listerPath.empty()) {
    listing.Error = "no device lister";
    return listing;
  }
  // The helper reads GStreamer's plugin registry from the same cache folder
  // as this program, even when HOME has changed since this program started
  // GStreamer: it neither scans the plugins again nor writes a second cache.
  const TChildResult run = RunChild(listerPath, {}, limit, cancel,
                                    {std::string("XDG_CACHE_HOME=") + g_get_user_cache_dir()});
  if (auto devices = ReadListing(run.Output)) {
    listing.Complete = true;
    listing.Cameras = MergeCameras(*devices);
    return listing;
  }
  listing.Error = listerPath + ": " + (run.Error.empty() ? "no complete listing" : run.Error);
  return listing;
}

} // namespace ruvqr::capture
