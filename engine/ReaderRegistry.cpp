/*
 * Turns a barcode format into a new reader for it through a single switch. Each successful call
 * makes its own object, so separate calls never hand out the same reader. The function has the
 * signature of TReaderFactory and can be passed wherever such a factory is expected.
 */
#include "ReaderRegistry.h"

#include "Datamatrix/DataMatrixReader.h"
#include "OneD/Code128Reader.h"
#include "OneD/Code39Reader.h"
#include "OneD/Code93Reader.h"
#include "OneD/EAN13Reader.h"
#include "OneD/EAN8Reader.h"
#include "OneD/ITFReader.h"
#include "OneD/UPCAReader.h"
#include "OneD/UPCEReader.h"
#include "QrCode/QRCodeReader.h"

namespace ruvqr {

// Each symbology reader adds its line here when it exists. The Code 39
// reader takes its check-digit and extended-mode flags from the hints.
std::shared_ptr<IReader> CreateReader(TBarcodeFormat format, const TDecodeHints *hints) {
  switch (format) {
  case TBarcodeFormat::CODE_128:
    return std::make_shared<OneD::TCode128Reader>();
  case TBarcodeFormat::CODE_93:
    return std::make_shared<OneD::TCode93Reader>();
  case TBarcodeFormat::ITF:
    return std::make_shared<OneD::TITFReader>();
  // The only case that looks at the hints: both flags are worked out here, at creation, and handed
  // to the constructor.
  case TBarcodeFormat::CODE_39:
    return std::make_shared<OneD::TCode39Reader>(
        HasHint(hints, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT),
        HasHint(hints, TDecodeHintType::USE_CODE_39_EXTENDED_MODE));
  case TBarcodeFormat::QR_CODE:
    return std::make_shared<QrCode::TQRCodeReader>();
  case TBarcodeFormat::DATA_MATRIX:
    return std::make_shared<Datamatrix::TDataMatrixReader>();
  case TBarcodeFormat::EAN_13:
    return std::make_shared<OneD::TEAN13Reader>();
  case TBarcodeFormat::EAN_8:
    return std::make_shared<OneD::TEAN8Reader>();
  case TBarcodeFormat::UPC_A:
    return std::make_shared<OneD::TUPCAReader>();
  case TBarcodeFormat::UPC_E:
    return std::make_shared<OneD::TUPCEReader>();
  // NONE and other formats without a case end here, so a caller must test the pointer before using
  // it.
  default:
    return nullptr;
  }
}

} // namespace ruvqr
