#pragma once
// The QR Code reader: finds the symbol (or takes a pure barcode image as
// is), decodes it and wraps the outcome into a read result with its points
// and metadata.

#include "Common/DetectorResult.h"
#include "MultipleReader.h"
#include "QrCode/Internal/Decoder.h"
#include "QrCode/Internal/Detector.h"
#include "Reader.h"

#include <memory>

namespace ruvqr::QrCode {

class TQRCodeReader : public IReader, public IMultipleReader {
public:
  using IReader::decode;

  // A new result, or nullptr when no QR symbol was read. Reads the hints
  // PURE_BARCODE here and TRY_HARDER, NEED_RESULT_POINT_CALLBACK and
  // CHARACTER_SET in the detector and decoder. "Format exception" from the
  // bit-stream parser passes to the caller.
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *hints) override;
  // Every QR symbol of the image: the triple decode() would use first, then
  // every other plausible triple of finder patterns not used by a symbol
  // already read (TRY_HARDER or not). With PURE_BARCODE, at most the one
  // symbol. Results carry decode()'s metadata; their points are the
  // symbol's four corners (top-left, bottom-left, bottom-right, top-right).
  TReadResults decodeMultiple(TBinaryBitmap &image, const TDecodeHints *hints) override;

  // Finder triples decodeMultiple samples at most, beyond the first.
  static constexpr std::size_t maxTriplesEach = 48;

  // The reader keeps no state between images.
  void reset() override {}

  // The module matrix of an image holding one unrotated QR symbol and
  // nothing else, sampled at module centres; nullptr when it does not fit.
  static std::unique_ptr<TBitMatrix> pureBits(const TBitMatrix &image);

private:
  // A symbol located with modules under 3.5 px that did not decode, read once
  // more from its region of the luminance enlarged twice (bilinear) and
  // binarized anew; `points` and `dimension` then describe it in the image's
  // coordinates. nullptr when it is no better.
  std::unique_ptr<TDecoderResult> decodeEnlarged(TBinaryBitmap &image,
                                                 const TDetectorResult &located,
                                                 const TDecodeHints *hints,
                                                 TResultPointArray &points, int &dimension);

  // Trying harder on the first triple of finder patterns when its grid did
  // not decode: the grid of the estimated dimension read from the module
  // grey levels (TModuleLevelSampler), then the dimensions next to the
  // estimate (dimensionsNear) from the binarized image and from the grey
  // levels. `points` and `dimension` then describe the symbol read. A
  // decoding error in one of these grids counts as not decoded.
  std::unique_ptr<TDecoderResult> decodeLevels(TBinaryBitmap &image, Internal::TDetector &detector,
                                               const TDecodeHints *hints, TResultPointArray &points,
                                               int &dimension);
  // Neighbour weights the module levels are thresholded with, in turn.
  static constexpr float levelNeighbourWeights[] = {0.0f, 1.0f};

  // The read result of a decoded symbol located by `points`.
  static std::unique_ptr<TReadResult> makeResult(const TDecoderResult &decoderResult,
                                                 TResultPointArray points);

  Internal::TQRDecoder FDecoder;
};

} // namespace ruvqr::QrCode
