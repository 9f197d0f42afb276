#include "DmtxSymbol.h"

#include <dmtx.h>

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
  void operator()(DmtxEncode *enc) const { dmtxEncodeDestroy(&enc); }
};

} // namespace

ruvqr::testsupport::TModuleGrid EncodeDmtx(const std::string &bytes, const TDmtxOptions &options) {
  std::unique_ptr<DmtxEncode, TEncodeDeleter> enc(dmtxEncodeCreate());
  if (!enc)
    throw std::runtime_error("dmtxEncodeCreate failed");
  dmtxEncodeSetProp(enc.get(), DmtxPropScheme, schemeValue(options.scheme));
  dmtxEncodeSetProp(enc.get(), DmtxPropSizeRequest, options.sizeIdx);
  dmtxEncodeSetProp(enc.get(), DmtxPropModuleSize, 1);
  dmtxEncodeSetProp(enc.get(), DmtxPropMarginSize, 0);
  dmtxEncodeSetProp(enc.get(), DmtxPropPixelPacking, DmtxPack8bppK);
  if (options.fnc1 >= 0)
    dmtxEncodeSetProp(enc.get(), DmtxPropFnc1, options.fnc1);
  std::vector<unsigned char> data(bytes.begin(), bytes.end());
  if (dmtxEncodeDataMatrix(enc.get(), static_cast<int>(data.size()), data.data()) != DmtxPass)
    throw std::runtime_error("libdmtx cannot encode this input with these options");

  DmtxImage *image = enc->image;
  const int width = dmtxImageGetProp(image, DmtxPropWidth);
  const int height = dmtxImageGetProp(image, DmtxPropHeight);
  ruvqr::testsupport::TModuleGrid grid(width, height);
  grid.SetDefaultQuietZone(1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int value = 255;
      dmtxImageGetPixelValue(image, x, y, 0, &value);
      grid.Set(x, height - 1 - y, value < 128); // libdmtx rows run bottom-up
    }
  return grid;
}

} // namespace dmtest
