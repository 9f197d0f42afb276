#include "capture/VideoDevice.h"

namespace ruvqr::capture {

TVideoDevice::TVideoDevice(GstDevice *device) : FDevice(TGstRef<GstDevice>::Borrow(device)) {
  if (device != nullptr) {
    const TGCharPtr name(gst_device_get_display_name(device));
    if (name)
      FFriendlyName = name.get();
  }
}

TCapsPtr TVideoDevice::Caps() const {
  if (!FDevice)
    return nullptr;
  return TCapsPtr(gst_device_get_caps(FDevice.get()));
}

} // namespace ruvqr::capture
