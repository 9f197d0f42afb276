/*
 * Turns pixel data into one grey byte per pixel, held in the luminances array that the base class
 * supplies. Raw bytes go through the constructors into CalculateLuminance, which settles the
 * layout, limits the work to whole pixels and then runs one loop per layout. Engine bitmaps take
 * another path: CreateFromBitmap makes a zeroed source and fills it row by row through greyRow.
 * The two paths weigh the colours differently, so pure red becomes 76 from raw bytes but 54 from a
 * bitmap.
 */
#include "RGBLuminanceSource.h"

#include "Exceptions.h"
#include "VectorClones.h"

#include <algorithm>
#include <array>

namespace ruvqr {

namespace {

// Weights of the raw-byte conversion, summing to 65536.
constexpr std::uint32_t kRedWeight = 19562;
constexpr std::uint32_t kGreenWeight = 38550;
constexpr std::uint32_t kBlueWeight = 7424;
// The shift divides by the sum of the weights, so both must change together. As 65536 is 2 to the
// 16th, white gives 255 * 65536 >> 16 = 255, which still fits a byte.
constexpr int kChannelWeightShift = 16;

// Weights of the bitmap conversion, summing to 16384.
constexpr std::uint32_t kBitmapRed = 3482;
constexpr std::uint32_t kBitmapGreen = 11721;
constexpr std::uint32_t kBitmapBlue = 1181;
constexpr int kBitmapShift = 14;

// One row of 24-bit pixels (blue, green, red) to grey levels.
RUVQR_VECTOR_CLONES
void greyRow(const std::uint8_t *in, std::uint8_t *out, int width) {
  for (int x = 0; x < width; ++x, in += 3)
    out[x] = static_cast<std::uint8_t>(
        (kBitmapRed * in[2] + kBitmapGreen * in[1] + kBitmapBlue * in[0]) >> kBitmapShift);
}

std::uint8_t weighted(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return static_cast<std::uint8_t>((kRedWeight * red + kGreenWeight * green + kBlueWeight * blue) >>
                                   kChannelWeightShift);
}

// Composes a grey level with alpha onto white.
std::uint8_t onWhite(std::uint32_t grey, std::uint32_t alpha) {
  // The second term is white's share, 255 * (255 - alpha), and cannot wrap below zero while alpha
  // is at most 255. Both shifts round down: grey 100 with alpha 128 gives 50 + 126 = 176, and
  // opaque white comes out as 254, not 255.
  return static_cast<std::uint8_t>(((alpha * grey) >> 8) + ((65025U - 255U * alpha) >> 8));
}

// The 0 returned for Unknown, and for values outside the enum, is what CalculateLuminance takes as
// unsupported.
int bytesPerPixel(TBitmapFormat format) {
  switch (format) {
  case TBitmapFormat::Gray8:
    return 1;
  case TBitmapFormat::RGB565:
    return 2;
  case TBitmapFormat::RGB24:
  case TBitmapFormat::BGR24:
    return 3;
  case TBitmapFormat::RGB32:
  case TBitmapFormat::BGR32:
  case TBitmapFormat::RGBA32:
  case TBitmapFormat::BGRA32:
  case TBitmapFormat::ARGB32:
    return 4;
  case TBitmapFormat::Unknown:
    break;
  }
  return 0;
}

// Indexed by the enum's numeric value, so the order must match the declaration of TBitmapFormat.
constexpr std::array<const char *, 10> kFormatNames{
    "Unknown", "Gray8", "RGB24", "RGB32", "ARGB32", "BGR24", "BGR32", "BGRA32", "RGB565", "RGBA32"};

} // namespace

std::string BitmapFormatName(TBitmapFormat format) {
  const auto index = static_cast<std::size_t>(format);
  return index < kFormatNames.size() ? kFormatNames[index] : std::to_string(index);
}

TRGBLuminanceSource::TRGBLuminanceSource(int width, int height)
    : TBaseLuminanceSource(width, height) {}

TRGBLuminanceSource::TRGBLuminanceSource(const TBytes &rgbRawBytes, int width, int height)
    : TRGBLuminanceSource(rgbRawBytes, width, height, TBitmapFormat::RGB24) {}

TRGBLuminanceSource::TRGBLuminanceSource(const TBytes &rgbRawBytes, int width, int height,
                                         TBitmapFormat bitmapFormat)
    : TBaseLuminanceSource(width, height) {
  CalculateLuminance(rgbRawBytes, bitmapFormat);
}

// Takes the pixel count from luminances, so the base constructor must have sized that array first.
void TRGBLuminanceSource::CalculateLuminance(const TBytes &rgbRawBytes,
                                             TBitmapFormat bitmapFormat) {
  if (bitmapFormat == TBitmapFormat::Unknown) {
    // Detected from the bytes per pixel; an image without pixels has none.
    const std::size_t pixels = luminances.size();
    // The division rounds down: 399 bytes for 100 pixels give 3 and are read as RGB24.
    const std::size_t perPixel = pixels == 0 ? 0 : rgbRawBytes.size() / pixels;
    switch (perPixel) {
    case 1:
      bitmapFormat = TBitmapFormat::Gray8;
      break;
    case 2:
      bitmapFormat = TBitmapFormat::RGB565;
      break;
    case 3:
      bitmapFormat = TBitmapFormat::RGB24;
      break;
    case 4:
      bitmapFormat = TBitmapFormat::RGB32;
      break;
    default:
      throw EArgumentException(
          "The bitmap format could not be determined. Please specify the correct value.");
    }
  }
  const int step = bytesPerPixel(bitmapFormat);
  // Must come before the division by step below, which would otherwise divide by zero.
  if (step == 0)
    throw EArgumentException("The bitmap format isn't supported." + BitmapFormatName(bitmapFormat));

  const std::uint8_t *in = rgbRawBytes.data();
  // Whole pixels only: a pixel cut short by the end of the input stays 0.
  const std::size_t count =
      std::min(luminances.size(), rgbRawBytes.size() / static_cast<std::size_t>(step));
  std::uint8_t *out = luminances.data();
  switch (bitmapFormat) {
  case TBitmapFormat::Gray8:
    std::copy_n(in, count, out);
    break;
  case TBitmapFormat::RGB24:
    for (std::size_t i = 0; i < count; ++i, in += 3)
      out[i] = weighted(in[0], in[1], in[2]);
    break;
  case TBitmapFormat::BGR24:
    for (std::size_t i = 0; i < count; ++i, in += 3)
      out[i] = weighted(in[2], in[1], in[0]);
    break;
  // The fourth byte is skipped, so four-byte input with a detected layout has no alpha applied.
  case TBitmapFormat::RGB32:
    for (std::size_t i = 0; i < count; ++i, in += 4)
      out[i] = weighted(in[0], in[1], in[2]);
    break;
  case TBitmapFormat::BGR32:
    for (std::size_t i = 0; i < count; ++i, in += 4)
      out[i] = weighted(in[2], in[1], in[0]);
    break;
  // Alpha is applied once, to the finished grey level, not to each colour channel.
  case TBitmapFormat::RGBA32:
    for (std::size_t i = 0; i < count; ++i, in += 4)
      out[i] = onWhite(weighted(in[0], in[1], in[2]), in[3]);
    break;
  case TBitmapFormat::BGRA32:
    for (std::size_t i = 0; i < count; ++i, in += 4)
      out[i] = onWhite(weighted(in[2], in[1], in[0]), in[3]);
    break;
  case TBitmapFormat::ARGB32:
    for (std::size_t i = 0; i < count; ++i, in += 4)
      out[i] = onWhite(weighted(in[1], in[2], in[3]), in[0]);
    break;
  case TBitmapFormat::RGB565:
    // Little-endian 16-bit pixels: rrrrrggg gggbbbbb, high byte second.
    for (std::size_t i = 0; i < count; ++i, in += 2) {
      const std::uint32_t low = in[0];
      const std::uint32_t high = in[1];
      const std::uint32_t red5 = high >> 3;
      const std::uint32_t green6 = ((high & 7U) << 3) | (low >> 5);
      const std::uint32_t blue5 = low & 31U;
      // Widens 5 and 6 bits to the full 0 to 255 range with rounding: red5 31 gives (16337 + 23)
      // >> 6 = 255, 16 gives 132 and 0 stays 0.
      out[i] =
          weighted((red5 * 527U + 23U) >> 6, (green6 * 259U + 33U) >> 6, (blue5 * 527U + 23U) >> 6);
    }
    break;
  case TBitmapFormat::Unknown:
    break;
  }
}

std::shared_ptr<TRGBLuminanceSource> TRGBLuminanceSource::CreateFromBitmap(TBitmap &sourceBitmap,
                                                                           int width, int height) {
  // Checked before any row is read, since the loop below takes both its row count and its row
  // length from these arguments.
  if (width != sourceBitmap.Width() || height != sourceBitmap.Height())
    throw EArgumentException("The size must be the bitmap's own");
  auto source = std::make_shared<TRGBLuminanceSource>(width, height);
  // Has to precede the ScanLine calls, because greyRow steps three bytes per pixel.
  sourceBitmap.SetPixelFormat(TPixelFormat::pf24bit);
  std::uint8_t *out = source->luminances.data();
  for (int y = 0; y < height; ++y, out += width)
    greyRow(sourceBitmap.ScanLine(y), out, width);
  return source;
}

std::shared_ptr<TBaseLuminanceSource>
TRGBLuminanceSource::createSourceFrom(TBytes luminances, int width, int height) const {
  // Gray8 is named so that the levels are copied unchanged; the constructor without a format would
  // read them as RGB24 triples.
  return std::make_shared<TRGBLuminanceSource>(luminances, width, height, TBitmapFormat::Gray8);
}

} // namespace ruvqr
