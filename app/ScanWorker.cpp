#include "ScanWorker.h"

#include "DecodeHintType.h"
#include "ReadResult.h"
#include "ScanManager.h"
#include "ScanSquare.h"

#include <memory>

namespace ruvqr::app {

std::string ScanCentreSquare(const TBitmap &frame) {
  TBitmap crop = CropCentreSquare(frame);
  if (crop.Empty())
    return std::string();
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
  const std::unique_ptr<TReadResult> result = manager.Scan(crop);
  return result ? result->text() : std::string();
}

} // namespace ruvqr::app
