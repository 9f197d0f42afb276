/*
 * Wraps libdmtx in both directions for the tests: bytes become a module grid, and a bitmap becomes
 * the bytes libdmtx reads from it. Encoding has libdmtx draw one pixel per module and copies those
 * pixels into the grid; an encoder failure throws. Reading hands over a tightly packed 24-bit copy
 * of the picture and reports failure as an empty optional.
 */
#include "DmtxSymbol.h"

#include <dmtx.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace dmtest {

namespace {

int schemeValue(TScheme scheme) {
  switch (scheme) {
  case TScheme::Ascii:
    return DmtxSchemeAscii;
  case TScheme::C40:
    return DmtxSchemeC40;
  case TScheme::Text:
    return DmtxSchemeText;
  case TScheme::X12:
    return DmtxSchemeX12;
  case TScheme::Edifact:
    return DmtxSchemeEdifact;
  case TScheme::Base256:
    return DmtxSchemeBase256;
  default:
    return DmtxSchemeAutoBest;
  }
}

struct TEncodeDeleter {
  // The destroy call wants the address of the pointer; it gets that of the local parameter.
  void operator()(DmtxEncode *enc) const { dmtxEncodeDestroy(&enc); }
};

} // namespace

ruvqr::testsupport::TModuleGrid EncodeDmtx(const std::string &bytes, const TDmtxOptions &options) {
  std::unique_ptr<DmtxEncode, TEncodeDeleter> enc(dmtxEncodeCreate());
  if (!enc)
    throw std::runtime_error("dmtxEncodeCreate failed");
  dmtxEncodeSetProp(enc.get(), DmtxPropScheme, schemeValue(options.scheme));
  dmtxEncodeSetProp(enc.get(), DmtxPropSizeRequest, options.sizeIdx);
  // One pixel per module and no margin make pixel coordinates equal module coordinates, which the
  // copy loop below depends on.
  dmtxEncodeSetProp(enc.get(), DmtxPropModuleSize, 1);
  dmtxEncodeSetProp(enc.get(), DmtxPropMarginSize, 0);
  dmtxEncodeSetProp(enc.get(), DmtxPropPixelPacking, DmtxPack8bppK);
  // Zero is a valid FNC1 byte, so only negative values leave the property unset.
  if (options.fnc1 >= 0)
    dmtxEncodeSetProp(enc.get(), DmtxPropFnc1, options.fnc1);
  std::vector<unsigned char> data(bytes.begin(), bytes.end());
  if (dmtxEncodeDataMatrix(enc.get(), static_cast<int>(data.size()), data.data()) != DmtxPass)
    throw std::runtime_error("libdmtx cannot encode this input with these options");

  // The image belongs to the encoder and goes away with it, so its modules are copied out before
  // returning.
  DmtxImage *image = enc->image;
  const int width = dmtxImageGetProp(image, DmtxPropWidth);
  const int height = dmtxImageGetProp(image, DmtxPropHeight);
  ruvqr::testsupport::TModuleGrid grid(width, height);
  grid.SetDefaultQuietZone(1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Starting at white makes a pixel that the call leaves unwritten count as light.
      int value = 255;
      dmtxImageGetPixelValue(image, x, y, 0, &value);
      grid.Set(x, height - 1 - y, value < 128); // libdmtx rows run bottom-up
    }
  return grid;
}

} // namespace dmtest

namespace dmtest {

std::optional<std::string> ReadWithDmtx(const ruvqr::TBitmap &source, int timeoutMs) {
  ruvqr::TBitmap bitmap = source;
  bitmap.SetPixelFormat(ruvqr::TPixelFormat::pf24bit);
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  // Rows are packed without padding, at width * 3 bytes each. libdmtx keeps a pointer to this
  // buffer, so it must outlive the image.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * width * 3], bitmap.ScanLine(y),
                static_cast<std::size_t>(width) * 3);
  DmtxImage *image = dmtxImageCreate(pixels.data(), width, height, DmtxPack24bppBGR);
  DmtxDecode *decode = dmtxDecodeCreate(image, 1);
  std::optional<std::string> text;
  DmtxTime timeout = dmtxTimeAdd(dmtxTimeNow(), timeoutMs);
  // One region is tried: if it does not decode, the text stays empty.
  if (DmtxRegion *region = dmtxRegionFindNext(decode, &timeout)) {
    if (DmtxMessage *message = dmtxDecodeMatrixRegion(decode, region, DmtxUndefined)) {
      // The explicit length keeps zero bytes in the message.
      text = std::string(reinterpret_cast<const char *>(message->output),
                         static_cast<std::size_t>(message->outputIdx));
      dmtxMessageDestroy(&message);
    }
    dmtxRegionDestroy(&region);
  }
  dmtxDecodeDestroy(&decode);
  dmtxImageDestroy(&image);
  return text;
}

} // namespace dmtest
