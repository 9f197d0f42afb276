#include "ScanWorker.h"

#include "DecodeHintType.h"
#include "GS1/GS1Metadata.h"
#include "ReadResult.h"
#include "ScanManager.h"
#include "ScanSquare.h"

#include <memory>
#include <utility>

namespace ruvqr::app {

namespace {

// `offset`: where the bitmap lies in the frame the outlines belong to.
std::vector<TScannedSymbol> ScanSymbols(TBitmap bitmap, QPointF offset, bool several) {
  std::vector<TScannedSymbol> symbols;
  if (bitmap.Empty())
    return symbols;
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
    for (const auto &result : manager.ScanAll(bitmap))
      if (result)
        take(*result);
  } else if (const std::unique_ptr<TReadResult> result = manager.Scan(bitmap)) {
    take(*result);
  }
  return symbols;
}

} // namespace

std::vector<TScannedSymbol> ScanCentreSquareSymbols(const TBitmap &frame, bool several) {
  const TScanSquare square = CentreSquare(frame.Width(), frame.Height());
  return ScanSymbols(CropCentreSquare(frame), QPointF(square.left, square.top), several);
}

std::vector<TScannedSymbol> ScanWholeFrameSymbols(const TBitmap &frame, bool several) {
  return ScanSymbols(frame, QPointF(0, 0), several);
}

std::string ScanWholeFrame(const TBitmap &frame) {
  const std::vector<TScannedSymbol> symbols = ScanWholeFrameSymbols(frame, false);
  return symbols.empty() ? std::string() : symbols.front().text.toStdString();
}

std::string ScanCentreSquare(const TBitmap &frame) {
  const std::vector<TScannedSymbol> symbols = ScanCentreSquareSymbols(frame, false);
  return symbols.empty() ? std::string() : symbols.front().text.toStdString();
}

TScanWorker::TScanWorker(std::shared_ptr<TMainThreadGate> gate, TGrab grab, TRecord record,
                         TScanArea area, bool several)
    : FGate(std::move(gate)), FGrab(std::move(grab)), FRecord(std::move(record)), FArea(area),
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
  reading.symbols = FArea == TScanArea::WholeFrame ? ScanWholeFrameSymbols(bmp, FSeveral)
                                                      : ScanCentreSquareSymbols(bmp, FSeveral);
  if (reading.symbols.empty())
    return;
  FGate->Call([&] { FRecord(reading, grabbedAt); });
}

} // namespace ruvqr::app
