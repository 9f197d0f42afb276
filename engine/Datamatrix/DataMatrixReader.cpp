#include "Datamatrix/DataMatrixReader.h"

#include "Datamatrix/Internal/ComponentDetector.h"
#include "Datamatrix/Internal/Detector.h"
#include "Exceptions.h"
#include "ResultIdentification.h"
#include "SymbolOutline.h"

#include <algorithm>

namespace ruvqr::Datamatrix {

namespace {

// Grids the second detection pass may hand to the decoder per image.
constexpr std::size_t maxComponentCandidates = 24;

// The length of the black run right of the top-left dark pixel; 0 when the
// run reaches the image's right edge.
int pureModuleSize(const std::vector<int> &leftTop, const TBitMatrix &image) {
  const int width = image.width();
  int x = leftTop[0];
  const int y = leftTop[1];
  while (x < width && image.getBit(x, y))
    ++x;
  if (x == width)
    return 0;
  return x - leftTop[0];
}

} // namespace

std::unique_ptr<TBitMatrix> TDataMatrixReader::pureSymbolBits(const TBitMatrix &image) {
  const std::vector<int> leftTopBlack = image.getTopLeftOnBit();
  const std::vector<int> rightBottomBlack = image.getBottomRightOnBit();
  if (leftTopBlack.size() < 2 || rightBottomBlack.size() < 2)
    return nullptr;
  const int moduleSize = pureModuleSize(leftTopBlack, image);
  if (moduleSize <= 0)
    return nullptr;

  const int top = leftTopBlack[1];
  const int bottom = rightBottomBlack[1];
  const int left = leftTopBlack[0];
  const int right = rightBottomBlack[0];
  const int matrixWidth = (right - left + 1) / moduleSize;
  const int matrixHeight = (bottom - top + 1) / moduleSize;
  if (matrixWidth <= 0 || matrixHeight <= 0)
    return nullptr;

  const int nudge = moduleSize / 2;
  const int sampleTop = top + nudge;
  const int sampleLeft = left + nudge;
  auto bits = std::make_unique<TBitMatrix>(matrixWidth, matrixHeight);
  for (int y = 0; y < matrixHeight; ++y) {
    const int iOffset = sampleTop + y * moduleSize;
    for (int x = 0; x < matrixWidth; ++x)
      if (image.getBit(sampleLeft + x * moduleSize, iOffset))
        bits->setBit(x, y, true);
  }
  return bits;
}

std::unique_ptr<TDecoderResult>
TDataMatrixReader::decodeComponents(const Internal::TComponentDetector &componentDetector,
                                    TResultPointArray &points, bool traceOnly) {
  std::unique_ptr<TDecoderResult> decoderResult;
  componentDetector.visit(
      traceOnly ? 0 : maxComponentCandidates,
      traceOnly ? maxTracedAreas : Internal::TComponentDetector::DEFAULT_AREAS,
      [&](std::unique_ptr<TDetectorResult> candidate) {
        decoderResult = decodeGrid(candidate->bits());
        if (!decoderResult)
          return Internal::TCandidateAnswer::NextGrid;
        points = candidate->points();
        return Internal::TCandidateAnswer::Stop;
      },
      traceOnly ? maxTracedCandidates : 0);
  return decoderResult;
}

std::unique_ptr<TReadResult> TDataMatrixReader::decode(TBinaryBitmap &image,
                                                       const TDecodeHints *hints) {
  const TBitMatrix *blackMatrix = image.BlackMatrix();
  if (blackMatrix == nullptr)
    return nullptr;

  std::unique_ptr<TDecoderResult> decoderResult;
  TResultPointArray points;
  if (HasHint(hints, TDecodeHintType::PURE_BARCODE)) {
    const auto bits = pureSymbolBits(*blackMatrix);
    if (!bits)
      return nullptr;
    decoderResult = FDecoder.decode(*bits);
  } else {
    const Internal::TDataMatrixDetector detector(*blackMatrix);
    const auto detectorResult = detector.detect();
    if (detectorResult) {
      decoderResult = FDecoder.decode(detectorResult->bits());
      points = detectorResult->points();
    }
    if (detectorResult && !decoderResult) {
      // The top-right corner has no solid edge to find it by; when the
      // chosen corner gives no symbol, the other candidates get a turn.
      auto candidates = detector.detectCandidates(3);
      for (std::size_t i = 1; i < candidates.size() && !decoderResult; ++i) {
        decoderResult = FDecoder.decode(candidates[i]->bits());
        points = candidates[i]->points();
      }
    }
    // Symbols the white rectangle from the centre does not frame:
    // anywhere in the picture, turned near 45 degrees, ragged edges; then
    // the same search for light symbols on a dark ground (laser marks on
    // dark metal).
    const Internal::TComponentDetector darkSymbols(*blackMatrix, false, false);
    const Internal::TComponentDetector lightSymbols(*blackMatrix, true, false, &darkSymbols);
    if (!decoderResult)
      decoderResult = decodeComponents(darkSymbols, points);
    // Light symbols stand apart from their ground only where the binarizer
    // keeps a flat dark ground dark.
    const bool lightSymbolsShow = !image.Binarizer()->WhitensFlatAreas();
    if (!decoderResult && lightSymbolsShow)
      decoderResult = decodeComponents(lightSymbols, points);
    if (!decoderResult && HasHint(hints, TDecodeHintType::TRY_HARDER) &&
        !HasHint(hints, TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION)) {
      // Small dark symbols (two or three pixels a module) whose modules
      // noise and blur have broken apart: the same search on the dark
      // pixels grown by one, which joins them into one area again. It costs
      // every frame without a symbol one more search (a third more time),
      // so only a scan that tries everything makes it, not the live
      // camera's hint set (TRY_HARDER_WITHOUT_ROTATION). Light symbols get
      // this look only when every symbol is wanted.
      decoderResult =
          decodeComponents(Internal::TComponentDetector(*blackMatrix, false, true), points);
      // Symbols run into the text or shadow beside them, found by tracing
      // their L's arms in the areas found above: dark symbols, then light
      // ones.
      if (!decoderResult)
        decoderResult = decodeComponents(darkSymbols, points, true);
      if (!decoderResult && lightSymbolsShow)
        decoderResult = decodeComponents(lightSymbols, points, true);
    }
  }
  if (!decoderResult)
    return nullptr;
  return makeResult(*decoderResult, std::move(points));
}

std::unique_ptr<TDecoderResult> TDataMatrixReader::decodeGrid(const TBitMatrix &bits) {
  try {
    return FDecoder.decode(bits);
  } catch (const EArgumentException &) {
    return nullptr; // a grid whose corrected data ends inside a length
  }
}

TReadResults TDataMatrixReader::decodeMultiple(TBinaryBitmap &image, const TDecodeHints *hints) {
  TReadResults results;
  const TBitMatrix *blackMatrix = image.BlackMatrix();
  if (blackMatrix == nullptr)
    return results;
  if (HasHint(hints, TDecodeHintType::PURE_BARCODE)) {
    if (auto result = decode(image, hints))
      results.push_back(std::move(result));
    return results;
  }
  // A candidate whose centre lies in a symbol already read is that symbol
  // again (or a part of it).
  const auto known = [&results](const TResultPointArray &points) {
    const TOutlineBox box = OutlineBox(points);
    if (box.Empty())
      return true;
    return std::any_of(results.begin(), results.end(), [&](const auto &result) {
      return OutlineContains(result->resultPoints(), box.CentreX(), box.CentreY());
    });
  };

  const Internal::TDataMatrixDetector detector(*blackMatrix);
  if (const auto detectorResult = detector.detect()) {
    std::unique_ptr<TDecoderResult> decoderResult = FDecoder.decode(detectorResult->bits());
    TResultPointArray points = detectorResult->points();
    if (!decoderResult) {
      auto candidates = detector.detectCandidates(3);
      for (std::size_t i = 1; i < candidates.size() && !decoderResult; ++i) {
        decoderResult = FDecoder.decode(candidates[i]->bits());
        points = candidates[i]->points();
      }
    }
    if (decoderResult)
      results.push_back(makeResult(*decoderResult, std::move(points)));
  }
  // The plain connected-area search first; then, for the areas not read
  // yet, the same search on the grown dark pixels (small symbols broken
  // apart by noise and blur).
  // Ls are traced in areas not read (symbols run into their neighbours)
  // by the same scans that look at grown dark pixels.
  const bool trace = HasHint(hints, TDecodeHintType::TRY_HARDER) &&
                     !HasHint(hints, TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
  for (const bool growDark : {false, true}) {
    // The dark view's detector is kept while the light view's looks: the
    // light runs are the gaps between the dark ones.
    std::unique_ptr<Internal::TComponentDetector> darkView;
    for (const bool lightOnDark : {false, true}) {
      if (lightOnDark && image.Binarizer()->WhitensFlatAreas())
        continue; // light symbols run into their ground there
      auto detector = std::make_unique<Internal::TComponentDetector>(*blackMatrix, lightOnDark,
                                                                     growDark, darkView.get());
      Internal::TComponentDetector &componentDetector = *detector;
      // An area centred in a symbol read already (here, or by an earlier
      // look at the picture) is that symbol again, or a part of it: it is
      // not looked at.
      componentDetector.skipAreasCentredWhere([&results, &image](double x, double y) {
        const auto fx = static_cast<float>(x);
        const auto fy = static_cast<float>(y);
        return std::any_of(results.begin(), results.end(),
                           [&](const auto &result) {
                             return OutlineContains(result->resultPoints(), fx, fy);
                           }) ||
               std::any_of(image.KnownOutlines().begin(), image.KnownOutlines().end(),
                           [&](const TResultPointArray &outline) {
                             return OutlineContains(outline, fx, fy);
                           });
      });
      // Once an area's grid is read (or stands for a symbol read already),
      // its other sizes and refined outlines are not made.
      componentDetector.visit(
          maxComponentCandidatesEach, maxComponentAreasEach,
          [&](std::unique_ptr<TDetectorResult> candidate) {
            if (known(candidate->points()))
              return Internal::TCandidateAnswer::AreaRead;
            const auto decoderResult = decodeGrid(candidate->bits());
            if (!decoderResult) {
              image.AddUnreadOutline(candidate->points());
              return Internal::TCandidateAnswer::NextGrid;
            }
            results.push_back(makeResult(*decoderResult, candidate->points()));
            return Internal::TCandidateAnswer::AreaRead;
          },
          trace && !growDark ? maxTracedCandidatesEach : 0);
      if (!lightOnDark)
        darkView = std::move(detector);
    }
  }
  return results;
}

std::unique_ptr<TReadResult> TDataMatrixReader::makeResult(const TDecoderResult &decoderResult,
                                                           TResultPointArray points) {
  auto result = std::make_unique<TReadResult>(decoderResult.Text, decoderResult.RawBytes,
                                              std::move(points), TBarcodeFormat::DATA_MATRIX);
  if (decoderResult.ByteSegments)
    result->putMetadata(TResultMetadataType::BYTE_SEGMENTS,
                        TResultMetaData::CreateByteSegmentsMetadata(decoderResult.ByteSegments));
  if (!decoderResult.ECLevel.empty())
    result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                        TResultMetaData::CreateStringMetadata(decoderResult.ECLevel));
  IdentifyResult(*result, decoderResult.SymbologyIdentifier);
  return result;
}

} // namespace ruvqr::Datamatrix
