#include "QrCode/QRCodeReader.h"

#include "QrCode/Internal/Detector.h"
#include "QrCode/Internal/QRCodeDecoderMetaData.h"
#include "ResultIdentification.h"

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

} // namespace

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
  }
  if (!decoderResult)
    return nullptr;

  if (const auto *metaData =
          dynamic_cast<const Internal::TQRCodeDecoderMetaData *>(decoderResult->Other.get()))
    metaData->applyMirroredCorrection(points);

  auto result = std::make_unique<TReadResult>(decoderResult->Text, decoderResult->RawBytes,
                                              std::move(points), TBarcodeFormat::QR_CODE);
  if (decoderResult->ByteSegments)
    result->putMetadata(TResultMetadataType::BYTE_SEGMENTS,
                        TResultMetaData::CreateByteSegmentsMetadata(decoderResult->ByteSegments));
  if (!decoderResult->ECLevel.empty())
    result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                        TResultMetaData::CreateStringMetadata(decoderResult->ECLevel));
  if (decoderResult->StructuredAppend()) {
    result->putMetadata(
        TResultMetadataType::STRUCTURED_APPEND_SEQUENCE,
        TResultMetaData::CreateIntegerMetadata(decoderResult->StructuredAppendSequenceNumber));
    result->putMetadata(
        TResultMetadataType::STRUCTURED_APPEND_PARITY,
        TResultMetaData::CreateIntegerMetadata(decoderResult->StructuredAppendParity));
  }
  IdentifyResult(*result, decoderResult->SymbologyIdentifier);
  return result;
}

} // namespace ruvqr::QrCode
