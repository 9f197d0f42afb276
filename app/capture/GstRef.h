#pragma once
// Small owners for GStreamer and GLib references, so that every ref taken in
// the capture layer is released on every path.

#include <gst/gst.h>

#include <memory>
#include <utility>

namespace ruvqr::capture {

// A shared reference to a GstObject (element, device, bus, pad...). Copying
// takes another reference; destruction drops one.
template <typename T> class TGstRef {
public:
  TGstRef() = default;
  // Takes over a reference the caller owns (transfer full). A floating
  // reference is sunk first, so the holder always owns a normal reference.
  static TGstRef Adopt(T *object) {
    TGstRef ref;
    if (object != nullptr && g_object_is_floating(object))
      g_object_ref_sink(object);
    ref.FObject = object;
    return ref;
  }
  // Takes a new reference to an object the caller does not own (transfer none).
  static TGstRef Borrow(T *object) {
    TGstRef ref;
    ref.FObject = object != nullptr ? static_cast<T *>(gst_object_ref(object)) : nullptr;
    return ref;
  }

  TGstRef(const TGstRef &other) : FObject(other.FObject) {
    if (FObject != nullptr)
      gst_object_ref(FObject);
  }
  TGstRef(TGstRef &&other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
  TGstRef &operator=(TGstRef other) noexcept {
    std::swap(FObject, other.FObject);
    return *this;
  }
  ~TGstRef() { reset(); }

  void reset() {
    if (FObject != nullptr)
      gst_object_unref(std::exchange(FObject, nullptr));
  }
  T *get() const { return FObject; }
  explicit operator bool() const { return FObject != nullptr; }

private:
  T *FObject = nullptr;
};

struct TCapsUnref {
  void operator()(GstCaps *caps) const { gst_caps_unref(caps); }
};
struct TSampleUnref {
  void operator()(GstSample *sample) const { gst_sample_unref(sample); }
};
struct TMessageUnref {
  void operator()(GstMessage *message) const { gst_message_unref(message); }
};
struct TErrorFree {
  void operator()(GError *error) const { g_error_free(error); }
};
struct TGFree {
  void operator()(gchar *text) const { g_free(text); }
};

using TCapsPtr = std::unique_ptr<GstCaps, TCapsUnref>;
using TSamplePtr = std::unique_ptr<GstSample, TSampleUnref>;
using TMessagePtr = std::unique_ptr<GstMessage, TMessageUnref>;
using TErrorPtr = std::unique_ptr<GError, TErrorFree>;
using TGCharPtr = std::unique_ptr<gchar, TGFree>;

// The next error or end-of-stream message waiting on `bus`, without waiting;
// null when there is none.
inline TMessagePtr PopErrorOrEndOfStream(GstBus *bus) {
  const auto wanted = static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS);
  return TMessagePtr(gst_bus_pop_filtered(bus, wanted));
}

} // namespace ruvqr::capture
