#include "ReaderRegistry.h"

#include "OneD/Code128Reader.h"
#include "QrCode/QRCodeReader.h"

namespace ruvqr {

// Each symbology reader adds its line here when it exists. The Code 39
// reader takes its check-digit and extended-mode flags from the hints:
//   HasHint(hints, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT),
//   HasHint(hints, TDecodeHintType::USE_CODE_39_EXTENDED_MODE).
std::shared_ptr<IReader> CreateReader(TBarcodeFormat format, const TDecodeHints *hints) {
  (void)hints;
  switch (format) {
  case TBarcodeFormat::CODE_128:
    return std::make_shared<OneD::TCode128Reader>();
  case TBarcodeFormat::QR_CODE:
    return std::make_shared<QrCode::TQRCodeReader>();
  default:
    return nullptr;
  }
}

} // namespace ruvqr
