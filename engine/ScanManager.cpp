#include "ScanManager.h"

#include "DownscaledLuminanceSource.h"
#include "HybridBinarizer.h"
#include "LocalAverageBinarizer.h"
#include "LocalExtremesBinarizer.h"
#include "RGBLuminanceSource.h"
#include "StructuredAppendJoin.h"
#include "SymbolOutline.h"

#include <algorithm>

namespace ruvqr {

namespace {

// The six digits of a UPC-E symbol are coded like the left half of an
// EAN-13 (or UPC-A) symbol, and that half followed by the middle guard can
// pass for a whole UPC-E symbol on rows that cross only the half (below the
// other rows of a turned symbol). Such a read lies over the longer symbol's
// stretch, within a quarter of its length above or below it, and its six
// digits are digits of the longer one.
bool readInsideLongerSymbol(const TReadResult &part, const TReadResult &whole) {
  if (part.BarcodeFormat() != TBarcodeFormat::UPC_E ||
      (whole.BarcodeFormat() != TBarcodeFormat::EAN_13 &&
       whole.BarcodeFormat() != TBarcodeFormat::UPC_A))
    return false;
  const std::string &partText = part.text();
  if (partText.size() != 8 || whole.text().find(partText.substr(1, 6)) == std::string::npos)
    return false;
  const TOutlineBox inner = OutlineBox(part.resultPoints());
  const TOutlineBox outer = OutlineBox(whole.resultPoints());
  if (inner.Empty() || outer.Empty())
    return false;
  const float reach = outer.Width() / 4.0f;
  constexpr float MARGIN = 10.0f;
  return inner.left >= outer.left - MARGIN && inner.right <= outer.right + MARGIN &&
         inner.top <= outer.bottom + reach && inner.bottom >= outer.top - reach;
}

} // namespace

TScanManager::TScanManager(TBarcodeFormat format, std::unique_ptr<TDecodeHints> hints)
    : TScanManager(format, std::move(hints), CreateReader) {}

TScanManager::TScanManager(TBarcodeFormat format, std::unique_ptr<TDecodeHints> hints,
                           TReaderFactory factory)
    : FHints(std::move(hints)), FFactory(factory),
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
  if (auto result = decodeSource(source, 1, TPassBinarizer::Hybrid))
    return result;
  if (!retriesEnabled())
    return nullptr;
  // Each reduction halves the previous one.
  std::shared_ptr<TLuminanceSource> reduced = source;
  for (int factor = 2; std::min(reduced->Width(), reduced->Height()) / 2 >= MINIMUM_RETRY_SIDE;
       factor *= 2) {
    reduced = std::make_shared<TDownscaledLuminanceSource>(*reduced, 2);
    if (auto result = decodeSource(reduced, factor, TPassBinarizer::Hybrid))
      return result;
  }
  // Pale or unevenly lit symbols: the full-size image once more with
  // thresholds that follow the local mean.
  if (auto result = decodeSource(source, 1, TPassBinarizer::LocalAverage))
    return result;
  // Small, soft symbols whose thin light lines the block thresholds lose:
  // thresholds in the middle of the local extremes.
  if (auto result = decodeSource(source, 1, TPassBinarizer::LocalExtremes))
    return result;
  // Nothing anywhere: the readers' last looks.
  return decodeSource(source, 1, TPassBinarizer::Hybrid, LAST_LOOK);
}

std::vector<std::unique_ptr<TReadResult>> TScanManager::ScanAll(TBitmap &pBitmapForScan) {
  TReadResults found;
  if (pBitmapForScan.Empty())
    return found;
  const std::shared_ptr<TLuminanceSource> source = TRGBLuminanceSource::CreateFromBitmap(
      pBitmapForScan, pBitmapForScan.Width(), pBitmapForScan.Height());
  // A pass whose only finding is a decoding error does not end the search.
  TDeferredError error;
  collectSource(source, 1, TPassBinarizer::Hybrid, found, error);
  if (retriesEnabled()) {
    // The same retries as Scan, each looking for what is not found yet.
    std::shared_ptr<TLuminanceSource> reduced = source;
    for (int factor = 2; std::min(reduced->Width(), reduced->Height()) / 2 >= MINIMUM_RETRY_SIDE;
         factor *= 2) {
      reduced = std::make_shared<TDownscaledLuminanceSource>(*reduced, 2);
      collectSource(reduced, factor, TPassBinarizer::Hybrid, found, error);
    }
    std::vector<TResultPointArray> unread;
    collectSource(source, 1, TPassBinarizer::LocalAverage, found, error, &unread);
    // A Data Matrix symbol barely darker than its ground is read or lost
    // depending on where the local-average binarizer's blocks fall on it.
    // Where Data Matrix symbols were read there are often more (a rack of
    // sample pins): when that pass left a candidate grid unread outside the
    // symbols read, it is made once more with the blocks moved half a block
    // across, and once with them moved half a block down.
    const bool dataMatrixRead = std::any_of(found.begin(), found.end(), [](const auto &result) {
      return result->BarcodeFormat() == TBarcodeFormat::DATA_MATRIX;
    });
    const bool candidateLeft =
        std::any_of(unread.begin(), unread.end(), [&found](const TResultPointArray &outline) {
          const TOutlineBox box = OutlineBox(outline);
          return !box.Empty() &&
                 std::none_of(found.begin(), found.end(), [&box](const auto &result) {
                   return OutlineContains(result->resultPoints(), box.CentreX(), box.CentreY());
                 });
        });
    if (dataMatrixRead && candidateLeft && source->CropSupported()) {
      constexpr int half = TLocalAverageBinarizer::BLOCK_SIZE / 2;
      collectShiftedDataMatrix(source, half, 0, found, error);
      collectShiftedDataMatrix(source, 0, half, found, error);
    }
    collectSource(source, 1, TPassBinarizer::LocalExtremes, found, error);
    // Nothing anywhere: the readers' last looks.
    if (found.empty())
      collectSource(source, 1, TPassBinarizer::Hybrid, found, error, nullptr, LAST_LOOK);
  }
  error.RaiseIfNothingFound(found.empty());
  // Reads of a part of a longer symbol beside them go (decided for all
  // before any is removed).
  std::vector<bool> partOfLonger(found.size(), false);
  for (std::size_t i = 0; i < found.size(); ++i)
    partOfLonger[i] = std::any_of(found.begin(), found.end(), [&](const auto &whole) {
      return readInsideLongerSymbol(*found[i], *whole);
    });
  TReadResults kept;
  kept.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i)
    if (!partOfLonger[i])
      kept.push_back(std::move(found[i]));
  found = std::move(kept);

  // Reading order, each joined structured-append text right before its
  // first part.
  std::vector<TOutlineBox> boxes;
  boxes.reserve(found.size());
  for (const auto &result : found)
    boxes.push_back(OutlineBox(result->resultPoints()));
  TReadResults ordered;
  ordered.reserve(found.size());
  for (const std::size_t index : ReadingOrder(boxes))
    ordered.push_back(std::move(found[index]));
  return InsertJoinedStructuredAppend(std::move(ordered));
}

namespace {

bool isMatrixFormat(TBarcodeFormat format) {
  return format == TBarcodeFormat::QR_CODE || format == TBarcodeFormat::DATA_MATRIX;
}

// Whether two linear reads give the same symbol's text: the same format and
// text, or a UPC-A read and the EAN-13 read of the same symbol (its text
// with a leading 0).
bool sameLinearText(const TReadResult &a, const TReadResult &b) {
  if (a.BarcodeFormat() == b.BarcodeFormat())
    return a.text() == b.text();
  const auto asEan13 = [](const TReadResult &result) {
    return result.BarcodeFormat() == TBarcodeFormat::UPC_A ? "0" + result.text() : result.text();
  };
  const auto upcOrEan = [](const TReadResult &result) {
    return result.BarcodeFormat() == TBarcodeFormat::UPC_A ||
           result.BarcodeFormat() == TBarcodeFormat::EAN_13;
  };
  return upcOrEan(a) && upcOrEan(b) && asEan13(a) == asEan13(b);
}

// Whether `candidate` is a symbol `known` already stands for: the same
// place (most of the smaller outline in common) and, for 2-D symbols, the
// same format. Linear readers of different formats can read one printed
// symbol (UPC-A is EAN-13 with a leading 0): for them the place decides.
bool sameSymbol(const TReadResult &known, const TReadResult &candidate) {
  const bool linear = !isMatrixFormat(known.BarcodeFormat());
  if (linear != !isMatrixFormat(candidate.BarcodeFormat()))
    return false;
  if (!linear && known.BarcodeFormat() != candidate.BarcodeFormat())
    return false;
  // A row read has no height: give both outlines some.
  const float margin = linear ? 2.0f * 5.0f : 1.0f;
  const TOutlineBox knownBox = OutlineBox(known.resultPoints()).Grown(margin);
  const TOutlineBox candidateBox = OutlineBox(candidate.resultPoints()).Grown(margin);
  if (OverlapShare(knownBox, candidateBox) >= 0.5f)
    return true;
  // A read along a slanted line has only the line's two ends, and its box
  // is mostly beside the symbol: where that line runs through the outline
  // of a read of the same symbol's text, both are one symbol.
  if (!linear || !sameLinearText(known, candidate))
    return false;
  return SegmentEntersBox(known.resultPoints(), candidateBox) ||
         SegmentEntersBox(candidate.resultPoints(), knownBox);
}

std::shared_ptr<IResultPoint> ScalePoint(const std::shared_ptr<IResultPoint> &point, int factor) {
  return TResultPointHelpers::CreateResultPoint(point->x() * static_cast<float>(factor),
                                                point->y() * static_cast<float>(factor));
}

// A result read at 1/`factor` of the bitmap's size, moved to its coordinates.
TResultPointArray ScaledOutline(const TResultPointArray &outline, int factor) {
  if (factor == 1)
    return outline;
  TResultPointArray points;
  points.reserve(outline.size());
  for (const auto &point : outline)
    points.push_back(point ? ScalePoint(point, factor) : point);
  return points;
}

void ScaleResultPoints(TReadResult &result, int factor) {
  if (factor != 1)
    result.setResultPoints(ScaledOutline(result.resultPoints(), factor));
}

// The outlines of the symbols found so far, moved into the coordinates of
// a look at the picture shifted by (dx, dy) and reduced by `factor`.
std::vector<TResultPointArray> KnownOutlines(const TReadResults &found, int factor, int dx,
                                             int dy) {
  std::vector<TResultPointArray> outlines;
  outlines.reserve(found.size());
  for (const auto &result : found) {
    TResultPointArray points;
    points.reserve(result->resultPoints().size());
    for (const auto &point : result->resultPoints())
      if (point)
        points.push_back(TResultPointHelpers::CreateResultPoint(
            (point->x() - static_cast<float>(dx)) / static_cast<float>(factor),
            (point->y() - static_cast<float>(dy)) / static_cast<float>(factor)));
    outlines.push_back(std::move(points));
  }
  return outlines;
}

} // namespace

TScanManager::TScaledCallback::TScaledCallback(TScanManager &manager, int factor) {
  if (factor == 1 || !manager.FResultPointEvent)
    return;
  FManager = &manager;
  (*manager.FHints)[TDecodeHintType::NEED_RESULT_POINT_CALLBACK] =
      std::make_shared<TResultPointEventObject>([callback = manager.FResultPointEvent, factor](
                                                    const std::shared_ptr<IResultPoint> &point) {
        if (point)
          callback(ScalePoint(point, factor));
      });
}

TScanManager::TScaledCallback::~TScaledCallback() {
  if (FManager != nullptr)
    FManager->setOnResultPoint(FManager->FResultPointEvent);
}

TMultiFormatReader *TScanManager::passReader(int factor, TPassBinarizer binarizer,
                                             TDecodeHints &hints,
                                             std::unique_ptr<TMultiFormatReader> &matrixOnly) {
  // Every pass after the first plain one is a retry of the matrix readers.
  if (factor == 1 && binarizer == TPassBinarizer::Hybrid)
    return FMultiFormatReader.get();
  matrixOnly = matrixReader(hints);
  return matrixOnly.get();
}

void TScanManager::collectSource(const std::shared_ptr<TLuminanceSource> &source, int factor,
                                 TPassBinarizer binarizer, TReadResults &found,
                                 TDeferredError &error, std::vector<TResultPointArray> *unread,
                                 std::span<const TReadPass> readPasses) {
  const TScaledCallback scaledCallback(*this, factor);

  TDecodeHints matrixHints;
  std::unique_ptr<TMultiFormatReader> matrixOnlyReader;
  TMultiFormatReader *const passes = passReader(factor, binarizer, matrixHints, matrixOnlyReader);
  if (passes == nullptr)
    return;
  TMultiFormatReader &reader = *passes;
  TBinaryBitmap image(makeBinarizer(source, binarizer));
  image.SetKnownOutlines(KnownOutlines(found, factor, 0, 0));
  std::unique_ptr<TBinaryBitmap> inverted;
  if (FEnableInversion) {
    inverted = std::make_unique<TBinaryBitmap>(makeBinarizer(source->invert(), binarizer));
    inverted->SetKnownOutlines(image.KnownOutlines());
  }
  // The plain passes of the image and its inverted view, then the retries
  // (or the last looks alone).
  TReadResults results;
  for (const TReadPass pass : readPasses) {
    for (TBinaryBitmap *view : {&image, inverted.get()})
      if (view != nullptr)
        error.Run([&] {
          for (auto &result : reader.decodeMultiple(*view, pass))
            results.push_back(std::move(result));
        });
  }
  if (unread != nullptr)
    for (const TBinaryBitmap *view : {&image, inverted.get()})
      if (view != nullptr)
        for (const TResultPointArray &outline : view->UnreadOutlines())
          unread->push_back(ScaledOutline(outline, factor));
  for (auto &result : results) {
    ScaleResultPoints(*result, factor);
    const bool known = std::any_of(found.begin(), found.end(),
                                   [&](const auto &other) { return sameSymbol(*other, *result); });
    if (!known)
      found.push_back(std::move(result));
  }
}

void TScanManager::collectShiftedDataMatrix(const std::shared_ptr<TLuminanceSource> &source, int dx,
                                            int dy, TReadResults &found, TDeferredError &error) {
  const int width = source->Width() - dx;
  const int height = source->Height() - dy;
  if (width < TLocalAverageBinarizer::MINIMUM_DIMENSION ||
      height < TLocalAverageBinarizer::MINIMUM_DIMENSION)
    return;
  TDecodeHints hints = *FHints;
  hints[TDecodeHintType::POSSIBLE_FORMATS] =
      std::vector<TBarcodeFormat>{TBarcodeFormat::DATA_MATRIX};
  hints.erase(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
  TMultiFormatReader reader(FFactory);
  reader.setHints(&hints);
  TBinaryBitmap image(
      makeBinarizer(source->crop(dx, dy, width, height), TPassBinarizer::LocalAverage));
  image.SetKnownOutlines(KnownOutlines(found, 1, dx, dy));
  TReadResults results;
  for (const TReadPass pass : {TReadPass::Plain, TReadPass::Retries})
    error.Run([&] {
      for (auto &result : reader.decodeMultiple(image, pass))
        results.push_back(std::move(result));
    });
  for (auto &result : results) {
    TResultPointArray points;
    points.reserve(result->resultPoints().size());
    for (const auto &point : result->resultPoints())
      points.push_back(
          point ? TResultPointHelpers::CreateResultPoint(point->x() + static_cast<float>(dx),
                                                         point->y() + static_cast<float>(dy))
                : point);
    result->setResultPoints(std::move(points));
    const bool known = std::any_of(found.begin(), found.end(),
                                   [&](const auto &other) { return sameSymbol(*other, *result); });
    if (!known)
      found.push_back(std::move(result));
  }
}

std::shared_ptr<TBinarizer> TScanManager::makeBinarizer(std::shared_ptr<TLuminanceSource> source,
                                                        TPassBinarizer binarizer) {
  switch (binarizer) {
  case TPassBinarizer::Hybrid:
    return std::make_shared<THybridBinarizer>(std::move(source));
  case TPassBinarizer::LocalAverage:
    return std::make_shared<TLocalAverageBinarizer>(std::move(source));
  case TPassBinarizer::LocalExtremes:
    break;
  }
  return std::make_shared<TLocalExtremesBinarizer>(std::move(source));
}

bool TScanManager::retriesEnabled() const {
  return HasHint(FHints.get(), TDecodeHintType::TRY_HARDER) &&
         !HasHint(FHints.get(), TDecodeHintType::PURE_BARCODE);
}

std::unique_ptr<TReadResult>
TScanManager::decodeSource(const std::shared_ptr<TLuminanceSource> &source, int factor,
                           TPassBinarizer binarizer, std::span<const TReadPass> readPasses) {
  const TScaledCallback scaledCallback(*this, factor);

  TDecodeHints matrixHints;
  std::unique_ptr<TMultiFormatReader> matrixOnlyReader;
  TMultiFormatReader *const passes = passReader(factor, binarizer, matrixHints, matrixOnlyReader);
  if (passes == nullptr)
    return nullptr;
  TMultiFormatReader &reader = *passes;
  TBinaryBitmap image(makeBinarizer(source, binarizer));
  // Light symbols on a dark ground: the inverted view, made when first
  // needed and kept for the retries.
  std::unique_ptr<TBinaryBitmap> inverted;
  std::unique_ptr<TReadResult> result;
  // The plain passes of the image and its inverted view, then the retries
  // of both (or the last looks alone): no reader's costly attempt before
  // every reader's cheap one.
  for (const TReadPass pass : readPasses) {
    result = reader.decodePass(image, pass);
    if (!result && FEnableInversion) {
      if (!inverted)
        inverted = std::make_unique<TBinaryBitmap>(makeBinarizer(source->invert(), binarizer));
      result = reader.decodePass(*inverted, pass);
    }
    if (result)
      break;
  }
  if (result)
    ScaleResultPoints(*result, factor);
  return result;
}

std::unique_ptr<TMultiFormatReader> TScanManager::matrixReader(TDecodeHints &hints) const {
  std::vector<TBarcodeFormat> matrixFormats;
  const auto *listed = HintFormats(FHints.get());
  for (const TBarcodeFormat format : {TBarcodeFormat::QR_CODE, TBarcodeFormat::DATA_MATRIX})
    if (listed == nullptr || listed->empty() ||
        std::find(listed->begin(), listed->end(), format) != listed->end())
      matrixFormats.push_back(format);
  if (matrixFormats.empty())
    return nullptr;
  hints = *FHints;
  hints[TDecodeHintType::POSSIBLE_FORMATS] = std::move(matrixFormats);
  auto reader = std::make_unique<TMultiFormatReader>(FFactory);
  reader->setHints(&hints);
  return reader;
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
