#include "capture/FileSources.h"

#include "capture/FileSourceDevice.h"
#include "capture/GStreamerInit.h"
#include "capture/GstRef.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace ruvqr::capture {

namespace {

// The paths of every registration, kept on the provider factory as qdata.
// The factory lives as long as the process; probes read the list from
// streaming or application threads, so it has its own lock.
struct TPathList {
  std::mutex Lock;
  std::vector<std::string> Paths;
  unsigned Generation = 0;
};

constexpr const char *ProviderName = "ruvqrfilesources";

GQuark PathsQuark() {
  return g_quark_from_static_string("ruvqr-file-source-paths");
}

struct RuvqrFileProvider {
  GstDeviceProvider Parent;
};
struct RuvqrFileProviderClass {
  GstDeviceProviderClass ParentClass;
};

GType ruvqr_file_provider_get_type();
G_DEFINE_TYPE(RuvqrFileProvider, ruvqr_file_provider, GST_TYPE_DEVICE_PROVIDER)

// One device per path, in the order given; probed anew on every enumeration
// so that a file created or fixed since is picked up.
GList *Probe(GstDeviceProvider *provider) {
  GstDeviceProviderFactory *factory = gst_device_provider_get_factory(provider);
  if (factory == nullptr)
    return nullptr;
  std::vector<std::string> paths;
  if (auto *list = static_cast<TPathList *>(g_object_get_qdata(G_OBJECT(factory), PathsQuark()))) {
    const std::lock_guard lock(list->Lock);
    paths = list->Paths;
  }
  GList *devices = nullptr;
  for (const std::string &path : paths)
    devices = g_list_append(devices, NewFileSourceDevice(path));
  return devices;
}

void ruvqr_file_provider_class_init(RuvqrFileProviderClass *klass) {
  auto *providerClass = GST_DEVICE_PROVIDER_CLASS(klass);
  providerClass->probe = Probe;
  gst_device_provider_class_set_static_metadata(providerClass, "Video file sources", "Source/Video",
                                                "Plays image and video files as cameras",
                                                "RuvWebCamQR");
}

void ruvqr_file_provider_init(RuvqrFileProvider * /*self*/) {}

void DeletePaths(gpointer data) {
  std::unique_ptr<TPathList>(static_cast<TPathList *>(data));
}

struct TFactoryUnref {
  void operator()(GstDeviceProviderFactory *factory) const { gst_object_unref(factory); }
};
using TFactoryPtr = std::unique_ptr<GstDeviceProviderFactory, TFactoryUnref>;

TPathList *PathsOf(GstDeviceProviderFactory *factory) {
  return static_cast<TPathList *>(g_object_get_qdata(G_OBJECT(factory), PathsQuark()));
}

// The provider when a device monitor has started it (null otherwise): only a
// started provider announces devices coming and going.
TGstRef<GstDeviceProvider> StartedProvider() {
  auto provider =
      TGstRef<GstDeviceProvider>::Adopt(gst_device_provider_factory_get_by_name(ProviderName));
  if (provider && !gst_device_provider_is_started(provider.get()))
    provider.reset();
  return provider;
}

std::string PathOf(GstDevice *device) {
  const std::unique_ptr<GstStructure, decltype(&gst_structure_free)> properties(
      gst_device_get_properties(device), gst_structure_free);
  const gchar *path =
      properties ? gst_structure_get_string(properties.get(), "device.path") : nullptr;
  return path != nullptr ? path : std::string();
}

} // namespace

bool RegisterFileSources(const std::vector<std::string> &paths, std::string *error) {
  std::string reason;
  if (!InitGStreamer(&reason)) {
    if (error != nullptr)
      *error = reason;
    return false;
  }
  // Registering again under the same name and type is a no-op for GStreamer;
  // the provider class belongs to one factory, so every call shares it and
  // adds its paths to the same list.
  GstDeviceProviderFactory *factory = nullptr;
  if (gst_device_provider_register(nullptr, ProviderName, GST_RANK_PRIMARY,
                                   ruvqr_file_provider_get_type()))
    factory = gst_device_provider_factory_find(ProviderName);
  if (factory == nullptr) {
    if (error != nullptr)
      *error = "The file sources cannot be registered with GStreamer.";
    return false;
  }
  GST_OBJECT_LOCK(factory);
  auto *list = PathsOf(factory);
  if (list == nullptr) {
    list = std::make_unique<TPathList>().release();
    g_object_set_qdata_full(G_OBJECT(factory), PathsQuark(), list, DeletePaths);
  }
  GST_OBJECT_UNLOCK(factory);
  {
    const std::lock_guard lock(list->Lock);
    list->Paths.insert(list->Paths.end(), paths.begin(), paths.end());
    ++list->Generation;
  }
  gst_object_unref(factory);
  if (const auto provider = StartedProvider()) {
    for (const std::string &path : paths)
      gst_device_provider_device_add(provider.get(), NewFileSourceDevice(path));
  }
  return true;
}

void RemoveFileSources(const std::vector<std::string> &paths) {
  if (!InitGStreamer(nullptr))
    return;
  const TFactoryPtr factory(gst_device_provider_factory_find(ProviderName));
  TPathList *list = factory ? PathsOf(factory.get()) : nullptr;
  if (list == nullptr)
    return;
  {
    const std::lock_guard lock(list->Lock);
    for (const std::string &path : paths)
      std::erase(list->Paths, path);
    ++list->Generation;
  }
  const auto provider = StartedProvider();
  if (!provider)
    return;
  GList *devices = gst_device_provider_get_devices(provider.get());
  for (GList *item = devices; item != nullptr; item = item->next) {
    auto *device = GST_DEVICE(item->data);
    if (std::find(paths.begin(), paths.end(), PathOf(device)) != paths.end())
      gst_device_provider_device_remove(provider.get(), device);
  }
  g_list_free_full(devices, gst_object_unref);
}

} // namespace ruvqr::capture

namespace ruvqr::capture {

unsigned FileSourcesGeneration() {
  if (!InitGStreamer(nullptr))
    return 0;
  const TFactoryPtr factory(gst_device_provider_factory_find(ProviderName));
  TPathList *list = factory ? PathsOf(factory.get()) : nullptr;
  if (list == nullptr)
    return 0;
  const std::lock_guard lock(list->Lock);
  return list->Generation;
}

GList *ProbeFileSources() {
  if (!InitGStreamer(nullptr))
    return nullptr;
  auto provider =
      TGstRef<GstDeviceProvider>::Adopt(gst_device_provider_factory_get_by_name(ProviderName));
  return provider ? gst_device_provider_get_devices(provider.get()) : nullptr;
}

} // namespace ruvqr::capture
