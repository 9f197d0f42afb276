#include "ScanWorker.h"

#include "DecodeHintType.h"
#include "GS1/GS1Metadata.h"
#include "ReadResult.h"
#include "ScanManager.h"
#include "ScanSquare.h"

#include <memory>
#include <utility>

namespace ruvqr::app {

std::vector<TScannedSymbol> ScanCentreSquareSymbols(const TBitmap &frame, bool several) {
  std::vector<TScannedSymbol> symbols;
  TBitmap crop = CropCentreSquare(frame);
  if (crop.Empty())
    return symbols;
  const TScanSquare square = CentreSquare(frame.Width(), frame.Height());
  const QPointF offset(square.left, square.top);
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
  const auto take = [&](const TReadResult &result) {
    if (result.text().empty())
      return;
    // ScanAll outlines a QR Code by its corners, Scan by its finder centres.
    const bool finderCentres = !several && result.BarcodeFormat() == TBarcodeFormat::QR_CODE;
    QString gs1Hri;
    if (const auto gs1 = GS1::GS1MetadataOf(result))
      gs1Hri = QString::fromStdString(gs1->Value().humanReadable());
    symbols.push_back(TScannedSymbol{QString::fromStdString(result.text()),
                                     finderCentres
                                         ? FinderCentresOutline(result.resultPoints(), offset)
                                         : SymbolOutline(result.resultPoints(), offset),
                                     gs1Hri});
  };
  if (several) {
    for (const auto &result : manager.ScanAll(crop))
      if (result)
        take(*result);
  } else if (const std::unique_ptr<TReadResult> result = manager.Scan(crop)) {
    take(*result);
  }
  return symbols;
}

std::string ScanCentreSquare(const TBitmap &frame) {
  const std::vector<TScannedSymbol> symbols = ScanCentreSquareSymbols(frame, false);
  return symbols.empty() ? std::string() : symbols.front().text.toStdString();
}

TScanWorker::TScanWorker(std::shared_ptr<TMainThreadGate> gate, TGrab grab, TRecord record,
                         bool several)
    : FGate(std::move(gate)), FGrab(std::move(grab)), FRecord(std::move(record)),
      FSeveral(several) {}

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
  TScanReading reading;
  reading.several = FSeveral;
  reading.frameSize = QSize(bmp.Width(), bmp.Height());
  reading.symbols = ScanCentreSquareSymbols(bmp, FSeveral);
  if (reading.symbols.empty())
    return;
  FGate->Call([&] { FRecord(reading, grabbedAt); });
}

} // namespace ruvqr::app
