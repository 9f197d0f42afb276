#include "ScanWorker.h"

#include "DecodeHintType.h"
#include "ReadResult.h"
#include "ScanManager.h"
#include "ScanSquare.h"

#include <memory>
#include <utility>

namespace ruvqr::app {

namespace {

std::string ScanBitmap(TBitmap bitmap) {
  if (bitmap.Empty())
    return std::string();
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
  const std::unique_ptr<TReadResult> result = manager.Scan(bitmap);
  return result ? result->text() : std::string();
}

} // namespace

std::string ScanCentreSquare(const TBitmap &frame) {
  return ScanBitmap(CropCentreSquare(frame));
}

std::string ScanWholeFrame(const TBitmap &frame) {
  return ScanBitmap(frame);
}

TScanWorker::TScanWorker(std::shared_ptr<TMainThreadGate> gate, TGrab grab, TRecord record,
                         TScanArea area)
    : FGate(std::move(gate)), FGrab(std::move(grab)), FRecord(std::move(record)), FArea(area) {}

void TScanWorker::operator()() const {
  TBitmap bmp;
  std::chrono::steady_clock::time_point grabbedAt;
  if (!FGate->Call([&] {
        bmp = FGrab();
        grabbedAt = std::chrono::steady_clock::now();
      }))
    return;
  if (bmp.Empty())
    return;
  const std::string text =
      FArea == TScanArea::WholeFrame ? ScanWholeFrame(bmp) : ScanCentreSquare(bmp);
  if (text.empty())
    return;
  const QString result = QString::fromStdString(text);
  FGate->Call([&] { FRecord(result, grabbedAt); });
}

} // namespace ruvqr::app
