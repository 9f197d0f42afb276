#include "ScanManager.h"

#include "HybridBinarizer.h"
#include "RGBLuminanceSource.h"

namespace ruvqr {

TScanManager::TScanManager(TBarcodeFormat format, std::unique_ptr<TDecodeHints> hints)
    : TScanManager(format, std::move(hints), CreateReader) {}

TScanManager::TScanManager(TBarcodeFormat format, std::unique_ptr<TDecodeHints> hints,
                           TReaderFactory factory)
    : FHints(std::move(hints)),
      FMultiFormatReader(std::make_unique<TMultiFormatReader>(std::move(factory))) {
  if (!FHints)
    FHints = std::make_unique<TDecodeHints>();
  FEnableInversion = HasHint(FHints.get(), TDecodeHintType::ENABLE_INVERSION);

  if (format != TBarcodeFormat::NONE) {
    THintValue &value = (*FHints)[TDecodeHintType::POSSIBLE_FORMATS];
    auto *listFormats = std::get_if<std::vector<TBarcodeFormat>>(&value);
    if (listFormats == nullptr) {
      // No list yet (or a value of another kind, which names no format).
      value = std::vector<TBarcodeFormat>();
      listFormats = std::get_if<std::vector<TBarcodeFormat>>(&value);
    }
    listFormats->insert(listFormats->begin(), format);
  }
  FMultiFormatReader->setHints(FHints.get());
}

std::unique_ptr<TReadResult> TScanManager::Scan(TBitmap &pBitmapForScan) {
  if (pBitmapForScan.Empty())
    return nullptr;
  const std::shared_ptr<TLuminanceSource> source = TRGBLuminanceSource::CreateFromBitmap(
      pBitmapForScan, pBitmapForScan.Width(), pBitmapForScan.Height());
  {
    TBinaryBitmap image(std::make_shared<THybridBinarizer>(source));
    if (auto result = FMultiFormatReader->decode(image, true))
      return result;
  }
  if (!FEnableInversion)
    return nullptr;
  // Light symbols on a dark ground: once more with black and white exchanged.
  TBinaryBitmap inverted(std::make_shared<THybridBinarizer>(source->invert()));
  return FMultiFormatReader->decode(inverted, true);
}

void TScanManager::setOnResultPoint(TResultPointCallback callback) {
  FResultPointEvent = std::move(callback);
  if (FResultPointEvent)
    (*FHints)[TDecodeHintType::NEED_RESULT_POINT_CALLBACK] =
        std::make_shared<TResultPointEventObject>(FResultPointEvent);
  else
    FHints->erase(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
}

} // namespace ruvqr
