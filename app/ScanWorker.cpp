/*
 * Runs one scan as a round trip between threads: a gate call grabs a frame on the main thread, the
 * worker's own thread crops and decodes it, and a second gate call delivers the text. A stage that
 * yields nothing ends the run, so the record callback gets only non-empty texts.
 */
#include "ScanWorker.h"

#include "DecodeHintType.h"
#include "GS1/GS1Metadata.h"
#include "ReadResult.h"
#include "ScanManager.h"
#include "ScanSquare.h"

#include <memory>
#include <utility>

namespace ruvqr::app {

std::string ScanCentreSquare(const TBitmap &frame) {
  const std::unique_ptr<TReadResult> result = ScanCentreSquareResult(frame);
  return result ? result->text() : std::string();
}

std::unique_ptr<TReadResult> ScanCentreSquareResult(const TBitmap &frame) {
  TBitmap crop = CropCentreSquare(frame);
  if (crop.Empty())
    return nullptr;
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
  return manager.Scan(crop);
}

TScanWorker::TScanWorker(std::shared_ptr<TMainThreadGate> gate, TGrab grab, TRecord record)
    : FGate(std::move(gate)), FGrab(std::move(grab)), FRecord(std::move(record)) {}

void TScanWorker::operator()() const {
  TBitmap bmp;
  std::chrono::steady_clock::time_point grabbedAt;
  // The lambda fills these locals by reference, so the call has to finish before the frame is
  // looked at.
  if (!FGate->Call([&] {
        bmp = FGrab();
        grabbedAt = std::chrono::steady_clock::now();
      }))
    return;
  if (bmp.Empty())
    return;
  const std::unique_ptr<TReadResult> scanned = ScanCentreSquareResult(bmp);
  if (!scanned || scanned->text().empty())
    return;
  const QString result = QString::fromStdString(scanned->text());
  QString gs1Hri;
  if (const auto gs1 = GS1::GS1MetadataOf(*scanned))
    gs1Hri = QString::fromStdString(gs1->Value().humanReadable());
  // The outcome is not checked: a gate closed during decoding just drops the text.
  FGate->Call([&] { FRecord(result, gs1Hri, grabbedAt); });
}

} // namespace ruvqr::app
