#pragma once
// Small pixel probes shared by the renderer tests.

#include "Bitmap.h"
#include "ImageEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace ruvqr::testsupport::rendertest {

inline std::uint8_t LumaAt(const TBitmap &b, int x, int y) {
  return Luma(b.GetPixel(x, y));
}

inline bool DarkAt(const TBitmap &b, int x, int y) {
  return LumaAt(b, x, y) < 128;
}

// Half-open bounding box of the pixels darker than 128; empty box = {0,0,0,0}.
struct TPixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TPixelBox &) const = default;
};

inline TPixelBox DarkBox(const TBitmap &b) {
  TPixelBox box{b.Width(), b.Height(), 0, 0};
  bool any = false;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (DarkAt(b, x, y)) {
        any = true;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return any ? box : TPixelBox{};
}

// A file name in the test temporary folder, removed when the object dies.
class TTempFile {
public:
  explicit TTempFile(const std::string &name)
      : FPath(testing::TempDir() + "ruvqr_render_" + std::to_string(::getpid()) + "_" + name) {}
  ~TTempFile() { std::remove(FPath.c_str()); }
  TTempFile(const TTempFile &) = delete;
  TTempFile &operator=(const TTempFile &) = delete;
  const std::string &Path() const { return FPath; }

private:
  std::string FPath;
};

} // namespace ruvqr::testsupport::rendertest
