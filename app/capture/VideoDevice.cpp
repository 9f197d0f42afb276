/*
 * Copies a GstDevice's name and properties into plain strings once, in the constructor, so the
 * getters need no further call to GStreamer; Caps() alone asks the device at each call. The
 * identity joins a provider and an address, and each falls back to a weaker source when empty.
 * KnownAs passes the stored name and aliases to CameraKnownAs. A null device leaves the strings
 * empty and Caps() null.
 */
#include "capture/VideoDevice.h"

#include "capture/CameraMerge.h"
#include "capture/ScreenSource.h"

#include <memory>
#include <sstream>

namespace ruvqr::capture {

namespace {

std::string Text(const GstStructure *properties, const char *key) {
  const GValue *value = properties != nullptr ? gst_structure_get_value(properties, key) : nullptr;
  if (value == nullptr)
    return {};
  // Strings are returned as they are because gst_value_serialize may quote and escape them; other
  // types, such as a numeric serial, need it to become text.
  if (G_VALUE_HOLDS_STRING(value))
    return g_value_get_string(value) != nullptr ? g_value_get_string(value) : "";
  const TGCharPtr text(gst_value_serialize(value));
  return text ? text.get() : "";
}

} // namespace

TVideoDevice::TVideoDevice(GstDevice *device) : FDevice(TGstRef<GstDevice>::Borrow(device)) {
  if (device == nullptr)
    return;
  if (const TGCharPtr name{gst_device_get_display_name(device)})
    FFriendlyName = name.get();
  const std::unique_ptr<GstStructure, decltype(&gst_structure_free)> properties(
      gst_device_get_properties(device), gst_structure_free);
  std::string provider = Text(properties.get(), "ruvqr.provider");
  if (provider.empty())
    provider = G_OBJECT_TYPE_NAME(device);
  std::string address = Text(properties.get(), "object.serial");
  if (address.empty())
    address = Text(properties.get(), "device.path");
  if (address.empty())
    address = FFriendlyName;
  FIdentity = provider + ":" + address;
  // One alias per line; empty lines are dropped.
  std::istringstream aliases(Text(properties.get(), "ruvqr.aliases"));
  for (std::string alias; std::getline(aliases, alias);)
    if (!alias.empty())
      FAliases.push_back(alias);
  FScreen = IsScreenDevice(device);
}

bool TVideoDevice::KnownAs(const std::string &name) const {
  return CameraKnownAs(FFriendlyName, FAliases, name);
}

TCapsPtr TVideoDevice::Caps() const {
  if (!FDevice)
    return nullptr;
  return TCapsPtr(gst_device_get_caps(FDevice.get()));
}

} // namespace ruvqr::capture
