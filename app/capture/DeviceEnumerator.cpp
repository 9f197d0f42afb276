#include "capture/DeviceEnumerator.h"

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

  const auto monitor = TGstRef<GstDeviceMonitor>::Adopt(gst_device_monitor_new());
  gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
  // Without starting the monitor, every provider is probed once, here.
  const std::unique_ptr<GList, TDeviceListFree> list(gst_device_monitor_get_devices(monitor.get()));
  for (const GList *item = list.get(); item != nullptr; item = item->next)
    FDevices.emplace_back(GST_DEVICE(item->data));
  return true;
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
