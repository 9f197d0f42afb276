#include "QrCode/QRCodeReader.h"

#include "Common/Detector/MathUtils.h"
#include "DeferredError.h"
#include "EnlargedLuminanceSource.h"
#include "Exceptions.h"
#include "HybridBinarizer.h"
#include "QrCode/Internal/Detector.h"
#include "QrCode/Internal/ModuleLevelSampler.h"
#include "QrCode/Internal/QRCodeDecoderMetaData.h"
#include "ResultIdentification.h"
#include "SymbolOutline.h"

#include <algorithm>
#include <cmath>

namespace ruvqr::QrCode {

namespace {

// Module size from a diagonal walk through the top-left finder pattern
// (black, white, black, white, black: 7 modules); 0 when the walk runs off
// the image.
float pureModuleSize(const std::vector<int> &leftTop, const TBitMatrix &image) {
  const int height = image.height();
  const int width = image.width();
  int x = leftTop[0];
  int y = leftTop[1];
  bool inBlack = true;
  int transitions = 0;
  while (x < width && y < height) {
    if (inBlack != image.getBit(x, y)) {
      if (++transitions == 5)
        break;
      inBlack = !inBlack;
    }
    ++x;
    ++y;
  }
  if (x == width || y == height)
    return 0.0f;
  return static_cast<float>(x - leftTop[0]) / 7.0f;
}

// The symbol's four outer corners (top-left, bottom-left, bottom-right,
// top-right) from the finder centres that `points` starts with (bottom-left,
// top-left, top-right) and the symbol's size in modules: the centres lie 3.5
// modules in from the corners. An affine estimate; the points unchanged when
// they do not hold three centres.
TResultPointArray symbolCorners(const TResultPointArray &points, int dimension) {
  if (points.size() < 3 || !points[0] || !points[1] || !points[2] || dimension <= 7)
    return points;
  const IResultPoint &bottomLeft = *points[0];
  const IResultPoint &topLeft = *points[1];
  const IResultPoint &topRight = *points[2];
  const float span = static_cast<float>(dimension - 7);
  const float acrossX = (topRight.x() - topLeft.x()) / span * 3.5f;
  const float acrossY = (topRight.y() - topLeft.y()) / span * 3.5f;
  const float downX = (bottomLeft.x() - topLeft.x()) / span * 3.5f;
  const float downY = (bottomLeft.y() - topLeft.y()) / span * 3.5f;
  const float bottomRightX = topRight.x() + bottomLeft.x() - topLeft.x();
  const float bottomRightY = topRight.y() + bottomLeft.y() - topLeft.y();
  return {
      TResultPointHelpers::CreateResultPoint(topLeft.x() - acrossX - downX,
                                             topLeft.y() - acrossY - downY),
      TResultPointHelpers::CreateResultPoint(bottomLeft.x() - acrossX + downX,
                                             bottomLeft.y() - acrossY + downY),
      TResultPointHelpers::CreateResultPoint(bottomRightX + acrossX + downX,
                                             bottomRightY + acrossY + downY),
      TResultPointHelpers::CreateResultPoint(topRight.x() + acrossX - downX,
                                             topRight.y() + acrossY - downY),
  };
}

// Modules narrower than this many pixels are read once more from the
// symbol's region enlarged twice when the first reading fails.
constexpr float enlargeBelowModuleSize = 3.5f;

} // namespace

std::unique_ptr<TDecoderResult> TQRCodeReader::decodeEnlarged(TBinaryBitmap &image,
                                                              const TDetectorResult &located,
                                                              const TDecodeHints *hints,
                                                              TResultPointArray &points,
                                                              int &dimension) {
  const TResultPointArray &found = located.points();
  const int locatedDimension = located.bits().width();
  if (found.size() < 3 || !found[0] || !found[1] || !found[2] || locatedDimension <= 7)
    return nullptr;
  const float moduleSize = Common::Detector::MathUtils::distance(found[1]->x(), found[1]->y(),
                                                                 found[2]->x(), found[2]->y()) /
                           static_cast<float>(locatedDimension - 7);
  const std::shared_ptr<TLuminanceSource> &source = image.Binarizer()->LuminanceSource();
  if (!(moduleSize >= 1.0f && moduleSize < enlargeBelowModuleSize) || !source)
    return nullptr;
  // The symbol and its quiet zone (4 modules), with a module to spare.
  const TResultPointArray corners = symbolCorners(found, locatedDimension);
  float minX = corners[0]->x(), maxX = minX, minY = corners[0]->y(), maxY = minY;
  for (const auto &corner : corners) {
    minX = std::min(minX, corner->x());
    maxX = std::max(maxX, corner->x());
    minY = std::min(minY, corner->y());
    maxY = std::max(maxY, corner->y());
  }
  const float margin = 5.0f * moduleSize;
  const int left = std::max(0, static_cast<int>(std::floor(minX - margin)));
  const int top = std::max(0, static_cast<int>(std::floor(minY - margin)));
  const int right = std::min(source->Width(), static_cast<int>(std::ceil(maxX + margin)));
  const int bottom = std::min(source->Height(), static_cast<int>(std::ceil(maxY + margin)));
  if (right - left < 21 || bottom - top < 21)
    return nullptr;
  constexpr int factor = 2;
  TBinaryBitmap enlarged(
      std::make_shared<THybridBinarizer>(std::make_shared<TEnlargedLuminanceSource>(
          *source, left, top, right - left, bottom - top, factor)));
  const TBitMatrix *matrix = enlarged.BlackMatrix();
  if (matrix == nullptr)
    return nullptr;
  // Points found in the enlarged region are not the caller's to see.
  TDecodeHints quiet = hints != nullptr ? *hints : TDecodeHints{};
  quiet.erase(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
  Internal::TDetector detector(*matrix);
  const auto again = detector.detect(&quiet);
  if (!again)
    return nullptr;
  auto decoderResult = FDecoder.decode(again->bits(), &quiet);
  if (!decoderResult)
    return nullptr;
  dimension = again->bits().width();
  points.clear();
  for (const auto &point : again->points())
    if (point)
      points.push_back(
          TResultPointHelpers::CreateResultPoint(point->x() / factor + static_cast<float>(left),
                                                 point->y() / factor + static_cast<float>(top)));
  return decoderResult;
}

std::unique_ptr<TDecoderResult>
TQRCodeReader::decodeLevels(TBinaryBitmap &image, Internal::TDetector &detector,
                            const TDecodeHints *hints, TResultPointArray &points, int &dimension) {
  const Internal::TFinderPatternArray &triple = detector.firstTriple();
  const std::shared_ptr<TLuminanceSource> &source = image.Binarizer()->LuminanceSource();
  if (triple.size() != 3 || !source) {
    return nullptr;
  }
  const Internal::TFinderPatternInfo info(triple);
  // A decoding error in a grid read this way ends the attempt, not the read.
  const auto attempt = [&](TBitMatrix &bits) -> std::unique_ptr<TDecoderResult> {
    try {
      return FDecoder.decode(bits, hints);
    } catch (const Exception &) {
      return nullptr;
    }
  };
  // The module levels of the grid the detector last sampled and of the
  // plain affine grid through the three finder centres (the perspective
  // the detector adds from edges traced in a blurred picture can be off by
  // more than the affine grid is): plainly, then with the neighbours'
  // bleeding taken back. A grid whose timing patterns do not show is not
  // measured further.
  const auto fromLevels = [&](std::int32_t size) -> std::unique_ptr<TDecoderResult> {
    const Common::TPerspectiveTransform *sampled = detector.lastTransform();
    if (sampled == nullptr) {
      return nullptr;
    }
    const auto affine = Internal::TDetector::buildTransform(*info.topLeft(), *info.topRight(),
                                                            *info.bottomLeft(), nullptr, size);
    const Common::TPerspectiveTransform *grids[] = {sampled, affine.get()};
    for (const Common::TPerspectiveTransform *grid : grids) {
      Internal::TModuleLevelSampler levels(*source, size, *grid);
      if (!levels.showsTimingPatterns()) {
        continue;
      }
      for (const float neighbourWeight : levelNeighbourWeights) {
        if (const auto bits = levels.bits(neighbourWeight)) {
          if (auto result = attempt(*bits)) {
            return result;
          }
        }
      }
    }
    return nullptr;
  };
  const std::int32_t estimate = detector.estimatedDimension(info);
  std::vector<std::int32_t> sizes = {estimate};
  for (const std::int32_t near : Internal::TDetector::dimensionsNear(estimate)) {
    sizes.push_back(near);
  }
  for (const std::int32_t size : sizes) {
    const auto located = detector.detectWithDimension(info, size);
    if (!located) {
      continue;
    }
    // The estimate's binarized grid was read before; other sizes are
    // read from the binarized image first.
    std::unique_ptr<TDecoderResult> result;
    if (size != estimate) {
      auto bits = located->bits();
      result = attempt(bits);
    }
    if (!result) {
      result = fromLevels(size);
    }
    if (result) {
      points = located->points();
      dimension = size;
      return result;
    }
  }
  return nullptr;
}

std::unique_ptr<TBitMatrix> TQRCodeReader::pureBits(const TBitMatrix &image) {
  const std::vector<int> leftTopBlack = image.getTopLeftOnBit();
  const std::vector<int> rightBottomBlack = image.getBottomRightOnBit();
  if (leftTopBlack.size() < 2 || rightBottomBlack.size() < 2)
    return nullptr;

  const float moduleSize = pureModuleSize(leftTopBlack, image);
  if (!(moduleSize > 0.0f))
    return nullptr;

  int top = leftTopBlack[1];
  const int bottom = rightBottomBlack[1];
  int left = leftTopBlack[0];
  int right = rightBottomBlack[0];
  if (left >= right || top >= bottom)
    return nullptr;

  // The bottom-right module of a QR symbol is not necessarily dark: assume
  // the symbol is square.
  if (bottom - top != right - left)
    right = left + (bottom - top);

  const int matrixWidth =
      static_cast<int>(std::nearbyint(static_cast<float>(right - left + 1) / moduleSize));
  const int matrixHeight =
      static_cast<int>(std::nearbyint(static_cast<float>(bottom - top + 1) / moduleSize));
  if (matrixWidth <= 0 || matrixHeight <= 0 || matrixHeight != matrixWidth)
    return nullptr;

  // Move the sampling points into the module centres.
  const int nudge = static_cast<int>(moduleSize / 2.0f);
  top += nudge;
  left += nudge;

  // The last sampled column or row must not lie beyond the symbol by more
  // than the nudge.
  const int nudgedTooFarRight =
      left + static_cast<int>(static_cast<double>(matrixWidth - 1) * moduleSize) - right;
  if (nudgedTooFarRight > 0) {
    if (nudgedTooFarRight > nudge)
      return nullptr;
    left -= nudgedTooFarRight;
  }
  const int nudgedTooFarDown =
      top + static_cast<int>(static_cast<double>(matrixHeight - 1) * moduleSize) - bottom;
  if (nudgedTooFarDown > 0) {
    if (nudgedTooFarDown > nudge)
      return nullptr;
    top -= nudgedTooFarDown;
  }

  auto bits = std::make_unique<TBitMatrix>(matrixWidth, matrixHeight);
  for (int y = 0; y < matrixHeight; ++y) {
    const int iOffset = top + static_cast<int>(static_cast<double>(y) * moduleSize);
    for (int x = 0; x < matrixWidth; ++x)
      if (image.getBit(left + static_cast<int>(static_cast<double>(x) * moduleSize), iOffset))
        bits->setBit(x, y, true);
  }
  return bits;
}

std::unique_ptr<TReadResult> TQRCodeReader::decode(TBinaryBitmap &image,
                                                   const TDecodeHints *hints) {
  const TBitMatrix *blackMatrix = image.BlackMatrix();
  if (blackMatrix == nullptr)
    return nullptr;

  std::unique_ptr<TDecoderResult> decoderResult;
  TResultPointArray points;
  if (HasHint(hints, TDecodeHintType::PURE_BARCODE)) {
    const auto bits = pureBits(*blackMatrix);
    if (!bits)
      return nullptr;
    decoderResult = FDecoder.decode(*bits, hints);
  } else {
    Internal::TDetector detector(*blackMatrix);
    if (const auto detectorResult = detector.detect(hints)) {
      decoderResult = FDecoder.decode(detectorResult->bits(), hints);
      points = detectorResult->points();
      int dimension = 0;
      if (!decoderResult)
        decoderResult = decodeEnlarged(image, *detectorResult, hints, points, dimension);
    }
    if (!decoderResult && HasHint(hints, TDecodeHintType::TRY_HARDER)) {
      // Several symbols in one picture: the three finder patterns chosen
      // may belong to different ones. Try other triples.
      const auto other = detector.detectOthers(hints, [&](TDetectorResult &candidate) {
        decoderResult = FDecoder.decode(candidate.bits(), hints);
        return decoderResult != nullptr;
      });
      if (other)
        points = other->points();
    }
    if (!decoderResult && HasHint(hints, TDecodeHintType::TRY_HARDER)) {
      int dimension = 0;
      decoderResult = decodeLevels(image, detector, hints, points, dimension);
    }
  }
  if (!decoderResult)
    return nullptr;
  return makeResult(*decoderResult, std::move(points));
}

TReadResults TQRCodeReader::decodeMultiple(TBinaryBitmap &image, const TDecodeHints *hints) {
  TReadResults results;
  const TBitMatrix *blackMatrix = image.BlackMatrix();
  if (blackMatrix == nullptr)
    return results;
  if (HasHint(hints, TDecodeHintType::PURE_BARCODE)) {
    if (auto result = decode(image, hints))
      results.push_back(std::move(result));
    return results;
  }
  // Each symbol is outlined by its corners.
  const auto add = [&](const TDecoderResult &decoderResult, const TDetectorResult &located) {
    auto result = makeResult(decoderResult, located.points());
    result->setResultPoints(symbolCorners(result->resultPoints(), located.bits().width()));
    results.push_back(std::move(result));
  };
  // Symbols an earlier look at the picture read: their finder patterns are
  // not looked at again.
  const auto known = [&image](float x, float y) {
    return std::any_of(
        image.KnownOutlines().begin(), image.KnownOutlines().end(),
        [&](const TResultPointArray &outline) { return OutlineContains(outline, x, y); });
  };
  Internal::TDetector detector(*blackMatrix);
  Internal::TFinderPatternArray used;
  TDeferredError error;
  const auto detectorResult = detector.detect(hints);
  const Internal::TFinderPatternArray &triple = detector.firstTriple();
  const bool readBefore =
      !triple.empty() && std::all_of(triple.begin(), triple.end(), [&](const auto &pattern) {
        return pattern && known(pattern->x(), pattern->y());
      });
  const bool tryHarder = HasHint(hints, TDecodeHintType::TRY_HARDER);
  if (readBefore) {
    used = triple;
  } else if (detectorResult || (tryHarder && triple.size() == 3)) {
    // The first triple, also when the grid its estimated dimension gives
    // could not be sampled (trying harder reads other dimensions).
    error.Run([&] {
      if (detectorResult) {
        if (const auto decoderResult = FDecoder.decode(detectorResult->bits(), hints)) {
          add(*decoderResult, *detectorResult);
          used = triple;
          return;
        }
      }
      TResultPointArray points;
      int dimension = 0;
      std::unique_ptr<TDecoderResult> decoderResult;
      if (detectorResult)
        decoderResult = decodeEnlarged(image, *detectorResult, hints, points, dimension);
      if (!decoderResult && tryHarder)
        decoderResult = decodeLevels(image, detector, hints, points, dimension);
      if (decoderResult) {
        auto result = makeResult(*decoderResult, std::move(points));
        result->setResultPoints(symbolCorners(result->resultPoints(), dimension));
        results.push_back(std::move(result));
        used = triple;
      }
    });
  }
  detector.detectEach(
      hints, std::move(used), maxTriplesEach,
      [&](TDetectorResult &candidate) {
        bool decoded = false;
        error.Run([&] {
          if (const auto decoderResult = FDecoder.decode(candidate.bits(), hints)) {
            add(*decoderResult, candidate);
            decoded = true;
          }
        });
        return decoded;
      },
      known);
  error.RaiseIfNothingFound(results.empty());
  return results;
}

std::unique_ptr<TReadResult> TQRCodeReader::makeResult(const TDecoderResult &decoderResult,
                                                       TResultPointArray points) {
  if (const auto *metaData =
          dynamic_cast<const Internal::TQRCodeDecoderMetaData *>(decoderResult.Other.get()))
    metaData->applyMirroredCorrection(points);

  auto result = std::make_unique<TReadResult>(decoderResult.Text, decoderResult.RawBytes,
                                              std::move(points), TBarcodeFormat::QR_CODE);
  if (decoderResult.ByteSegments)
    result->putMetadata(TResultMetadataType::BYTE_SEGMENTS,
                        TResultMetaData::CreateByteSegmentsMetadata(decoderResult.ByteSegments));
  if (!decoderResult.ECLevel.empty())
    result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                        TResultMetaData::CreateStringMetadata(decoderResult.ECLevel));
  if (decoderResult.StructuredAppend()) {
    result->putMetadata(
        TResultMetadataType::STRUCTURED_APPEND_SEQUENCE,
        TResultMetaData::CreateIntegerMetadata(decoderResult.StructuredAppendSequenceNumber));
    result->putMetadata(
        TResultMetadataType::STRUCTURED_APPEND_PARITY,
        TResultMetaData::CreateIntegerMetadata(decoderResult.StructuredAppendParity));
  }
  IdentifyResult(*result, decoderResult.SymbologyIdentifier);
  return result;
}

} // namespace ruvqr::QrCode
