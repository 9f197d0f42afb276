// A look at a picture whose QR Code symbols an earlier look read (a retry
// at another scale or with another binarizer) passes over their finder
// patterns and still reads the other symbols.

#include "BinaryBitmap.h"
#include "HybridBinarizer.h"
#include "QrCode/QRCodeReader.h"
#include "RGBLuminanceSource.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

// Paints two QR Code symbols on one white bitmap, reads it once for both results, then reads it
// again with one symbol's result points set as known outlines. Each repeat must return just the
// other symbol, so both take a turn as the known one.
TBitmap TwoSymbols() {
  TBitmap bitmap(480, 240);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      bitmap.SetPixel(x, y, 0xFFFFFF);
  TRenderOptions options;
  options.moduleSize = 3.0;
  options.centre = TPointF{120.0, 120.0};
  DrawGrid(bitmap, EncodeSymbol(TSymbology::QrCode, "LEFT SYMBOL"), options);
  // Each centre is the middle of a 240 px half: 120, then 240 + 120 = 360. The module size carries
  // over from the first symbol.
  options.centre = TPointF{360.0, 120.0};
  options.rotation = 20.0;
  DrawGrid(bitmap, EncodeSymbol(TSymbology::QrCode, "RIGHT SYMBOL"), options);
  return bitmap;
}

// Every frame builds its own binarizer and image, so outlines set on one frame do not reach the
// next.
struct TFrame {
  explicit TFrame(TBitmap &bitmap)
      : image(std::make_shared<THybridBinarizer>(
            TRGBLuminanceSource::CreateFromBitmap(bitmap, bitmap.Width(), bitmap.Height()))) {}
  TBinaryBitmap image;
};

TEST(QrKnownOutlines, FinderPatternsOfSymbolsReadBeforeArePassedOver) {
  TBitmap bitmap = TwoSymbols();
  const TDecodeHints hints;
  QrCode::TQRCodeReader reader;

  TFrame first(bitmap);
  const auto both = reader.decodeMultiple(first.image, &hints);
  ASSERT_EQ(both.size(), 2U);
  for (const std::string known : {"LEFT SYMBOL", "RIGHT SYMBOL"}) {
    // Looked up by text, so the order of the results does not matter.
    const auto read = std::find_if(both.begin(), both.end(),
                                   [&](const auto &result) { return result->text() == known; });
    ASSERT_NE(read, both.end());
    TFrame again(bitmap);
    // The points fit unscaled because both frames come from the same bitmap.
    again.image.SetKnownOutlines({(*read)->resultPoints()});
    const auto rest = reader.decodeMultiple(again.image, &hints);
    // Must hold before rest[0] is read; two results would mean the known symbol was read again.
    ASSERT_EQ(rest.size(), 1U) << known << " read before";
    EXPECT_NE(rest[0]->text(), known);
  }
}

} // namespace
