// ruvwebcamqr-devices: lists the system's video sources ("Video/Source") for
// the window, which runs it in a process of its own (see DeviceLister.h).
// Prints one line per device (ListedDevice.h) and "end".
//
// The device monitor is never started: each provider is asked once for what
// it has (probed), which for the PipeWire provider of PipeWire 0.3.65 is the
// only safe use (started and stopped again it frees one of its objects twice).
// Hidden providers are shown too: the PipeWire provider hides the V4L2 one,
// even when PipeWire is not running; the window merges the two itself.
// The program ends with _exit, without tearing GStreamer down: nothing a
// provider leaves behind can fail at exit.

#include "capture/ListedDevice.h"

#include <gst/gst.h>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
  GError *error = nullptr;
  if (!gst_init_check(&argc, &argv, &error)) {
    std::fprintf(stderr, "ruvwebcamqr-devices: GStreamer cannot be initialised: %s\n",
                 error != nullptr ? error->message : "unknown reason");
    _exit(2);
  }
  GstDeviceMonitor *monitor = gst_device_monitor_new();
  gst_device_monitor_set_show_all_devices(monitor, TRUE);
  gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
  GList *devices = gst_device_monitor_get_devices(monitor);
  std::vector<ruvqr::capture::TListedDevice> listed;
  for (GList *item = devices; item != nullptr; item = item->next)
    listed.push_back(ruvqr::capture::DescribeDevice(GST_DEVICE(item->data)));
  const std::string text = ruvqr::capture::WriteListing(listed);
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  _exit(written ? 0 : 1);
}
