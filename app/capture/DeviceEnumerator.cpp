#include "capture/DeviceEnumerator.h"

#include "capture/FileSources.h"
#include "capture/GStreamerInit.h"

namespace ruvqr::capture {

namespace {
struct TDeviceListFree {
  void operator()(GList *list) const { g_list_free_full(list, gst_object_unref); }
};
} // namespace

bool TDeviceEnumerator::Refresh() {
  FDevices.clear();
  FLastError.clear();
  if (!InitGStreamer(&FLastError))
    return false;

  // A running monitor lists what its providers have announced; a new one,
  // not started, probes every provider once, here.
  TGstRef<GstDeviceMonitor> monitor = FMonitor;
  if (!monitor) {
    monitor = TGstRef<GstDeviceMonitor>::Adopt(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
  }
  const std::unique_ptr<GList, TDeviceListFree> list(gst_device_monitor_get_devices(monitor.get()));
  for (const GList *item = list.get(); item != nullptr; item = item->next)
    FDevices.emplace_back(GST_DEVICE(item->data));
  return true;
}

TDeviceEnumerator::~TDeviceEnumerator() {
  StopWatching();
}

bool TDeviceEnumerator::StartWatching() {
  if (FMonitor)
    return true;
  FLastError.clear();
  if (!InitGStreamer(&FLastError))
    return false;
  // The file-source provider must exist before the monitor starts: a
  // monitor only watches the providers there are when it starts, and files
  // may be offered later.
  if (!RegisterFileSources({}, &FLastError))
    return false;
  auto monitor = TGstRef<GstDeviceMonitor>::Adopt(gst_device_monitor_new());
  gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
  if (!gst_device_monitor_start(monitor.get())) {
    FLastError = "The device monitor cannot be started.";
    return false;
  }
  FBus = TGstRef<GstBus>::Adopt(gst_device_monitor_get_bus(monitor.get()));
  FMonitor = std::move(monitor);
  // What was there at the start is not a change.
  PollChanges();
  return true;
}

void TDeviceEnumerator::StopWatching() {
  if (!FMonitor)
    return;
  gst_device_monitor_stop(FMonitor.get());
  if (FBus)
    gst_bus_set_flushing(FBus.get(), TRUE);
  FBus.reset();
  FMonitor.reset();
}

bool TDeviceEnumerator::PollChanges() {
  if (!FBus)
    return false;
  bool changed = false;
  const auto wanted =
      static_cast<GstMessageType>(GST_MESSAGE_DEVICE_ADDED | GST_MESSAGE_DEVICE_REMOVED);
  while (const TMessagePtr message{gst_bus_pop_filtered(FBus.get(), wanted)})
    changed = true;
  return changed;
}

const TVideoDevice &TDeviceEnumerator::Device(int i) const {
  static const TVideoDevice none;
  if (i < 0 || i >= Count())
    return none;
  return FDevices[static_cast<std::size_t>(i)];
}

std::string TDeviceEnumerator::FriendlyName(int i) const {
  return Device(i).FriendlyName();
}

std::vector<int> TDeviceEnumerator::ListedIndices() const {
  std::vector<int> listed;
  for (int i = 0; i < Count(); ++i)
    if (!IsHiddenDeviceName(FDevices[static_cast<std::size_t>(i)].FriendlyName()))
      listed.push_back(i);
  return listed;
}

bool TDeviceEnumerator::IsHiddenDeviceName(std::string_view friendlyName) {
  // Upper-casing as Unicode text: g_utf8_strup maps every letter, so a name
  // like "Capture" in any mix of cases, or written with non-ASCII letters
  // around it, is still found.
  // Text that is not valid UTF-8 is upper-cased byte by byte (ASCII only).
  const auto length = static_cast<gssize>(friendlyName.size());
  const TGCharPtr upper(g_utf8_validate(friendlyName.data(), length, nullptr)
                            ? g_utf8_strup(friendlyName.data(), length)
                            : g_ascii_strup(friendlyName.data(), length));
  return upper && std::string_view(upper.get()).find("CAPTURE") != std::string_view::npos;
}

} // namespace ruvqr::capture
