/*
 * Converts devices to plain string records and those records to and from the listing text.
 * DescribeDevice fills a record from a live GstDevice, WriteListing wraps each record in a
 * GstStructure line, and ReadListing reverses that, accepting the text only once it reaches the
 * closing line. Caps and properties stay serialized inside the record, and Property() parses the
 * properties again on each call.
 */
#include "capture/ListedDevice.h"

#include "capture/GstRef.h"

#include <memory>
#include <sstream>

namespace ruvqr::capture {

namespace {

struct TStructureFree {
  void operator()(GstStructure *s) const { gst_structure_free(s); }
};
using TStructurePtr = std::unique_ptr<GstStructure, TStructureFree>;

constexpr const char *EndLine = "end";
constexpr const char *RecordName = "ruvqr-device";

std::string ProviderOf(GstDevice *device) {
  // Compares type names as text, so no plugin header is needed; an unrecognised type name is
  // returned as the provider.
  const std::string type = G_OBJECT_TYPE_NAME(device);
  if (type == "GstPipeWireDevice")
    return PipeWireProvider;
  if (type == "GstV4l2Device")
    return V4l2Provider;
  return type;
}

} // namespace

std::string TListedDevice::Property(const char *key) const {
  if (Properties.empty())
    return {};
  const TStructurePtr properties(gst_structure_from_string(Properties.c_str(), nullptr));
  if (!properties)
    return {};
  const GValue *value = gst_structure_get_value(properties.get(), key);
  if (value == nullptr)
    return {};
  if (G_VALUE_HOLDS_STRING(value))
    return g_value_get_string(value) != nullptr ? g_value_get_string(value) : "";
  // Other types go through GLib's value transform, so an integer 42 reads as "42". A type with no
  // transform to string gives an empty result.
  GValue text = G_VALUE_INIT;
  g_value_init(&text, G_TYPE_STRING);
  std::string result;
  if (g_value_transform(value, &text) && g_value_get_string(&text) != nullptr)
    result = g_value_get_string(&text);
  g_value_unset(&text);
  return result;
}

TListedDevice DescribeDevice(GstDevice *device) {
  TListedDevice listed;
  listed.Provider = ProviderOf(device);
  if (const TGCharPtr name{gst_device_get_display_name(device)})
    listed.Name = name.get();
  if (const TCapsPtr caps{gst_device_get_caps(device)})
    if (const TGCharPtr text{gst_caps_to_string(caps.get())})
      listed.Caps = text.get();
  if (const TStructurePtr properties{gst_device_get_properties(device)})
    if (const TGCharPtr text{gst_structure_to_string(properties.get())})
      listed.Properties = text.get();
  return listed;
}

std::string WriteListing(const std::vector<TListedDevice> &devices) {
  std::string text;
  for (const TListedDevice &device : devices) {
    const TStructurePtr record(gst_structure_new(
        RecordName, "provider", G_TYPE_STRING, device.Provider.c_str(), "name", G_TYPE_STRING,
        device.Name.c_str(), "caps", G_TYPE_STRING, device.Caps.c_str(), "properties",
        G_TYPE_STRING, device.Properties.c_str(), nullptr));
    // Serializing quotes and escapes the string values, which lets already serialized caps and
    // properties sit inside a field of the record.
    const TGCharPtr line(gst_structure_to_string(record.get()));
    text += line.get();
    text += '\n';
  }
  text += EndLine;
  text += '\n';
  return text;
}

std::optional<std::vector<TListedDevice>> ReadListing(const std::string &text) {
  std::vector<TListedDevice> devices;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Tested before parsing, since the end line is not a device record. Whatever follows it is
    // ignored, and a listing with only this line is a valid empty one.
    if (line == EndLine)
      return devices;
    const TStructurePtr record(gst_structure_from_string(line.c_str(), nullptr));
    if (!record || !gst_structure_has_name(record.get(), RecordName))
      return std::nullopt;
    // A missing field becomes an empty string and does not reject the record.
    const auto field = [&](const char *key) {
      const gchar *value = gst_structure_get_string(record.get(), key);
      return std::string(value != nullptr ? value : "");
    };
    devices.push_back(
        TListedDevice{field("provider"), field("name"), field("caps"), field("properties"), {}});
  }
  // The text ran out before the end line, so the devices read so far are discarded, not returned
  // as a partial list.
  return std::nullopt;
}

} // namespace ruvqr::capture
