// Fuzz target: bytes -> ruvqr-scan's image loading (format recognition, the
// PNG chunk check, Qt's decoders, the size limits, the conversion to a
// bitmap). A loaded image must have pixels and a bitmap within the limit;
// a refused one must say why.

#include "ImageLoader.h"

#include <QByteArray>

#include <cstdlib>

namespace {

// Small enough that the fuzzer does not spend its time filling huge
// bitmaps; the limit logic is the same at any size.
constexpr std::int64_t kMaxPixels = 4'000'000;

void Check(bool condition) {
  if (!condition)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const bool configured = [] {
    ruvqr::cli::TImageLoader::ConfigureQt(kMaxPixels);
    return true;
  }();
  (void)configured;
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const ruvqr::cli::TImageLoader loader(kMaxPixels);
  const ruvqr::cli::TLoadedImage image = loader.LoadBytes(bytes);
  if (image.Bitmap) {
    Check(!image.Bitmap->Empty());
    Check(std::int64_t{image.Bitmap->Width()} * image.Bitmap->Height() <= kMaxPixels);
  } else {
    Check(!image.Error.empty());
  }
  return 0;
}
