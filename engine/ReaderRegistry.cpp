#include "ReaderRegistry.h"

#include "Datamatrix/DataMatrixReader.h"
#include "QrCode/QRCodeReader.h"

namespace ruvqr {

// Each symbology reader adds its line here when it exists. The Code 39
// reader takes its check-digit and extended-mode flags from the hints:
//   HasHint(hints, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT),
//   HasHint(hints, TDecodeHintType::USE_CODE_39_EXTENDED_MODE).
std::shared_ptr<IReader> CreateReader(TBarcodeFormat format, const TDecodeHints *hints) {
  (void)hints;
  switch (format) {
  case TBarcodeFormat::QR_CODE:
    return std::make_shared<QrCode::TQRCodeReader>();
  case TBarcodeFormat::DATA_MATRIX:
    return std::make_shared<Datamatrix::TDataMatrixReader>();
  default:
    return nullptr;
  }
}

} // namespace ruvqr
