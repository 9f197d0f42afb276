// Fuzz target: bytes -> a bit matrix (FuzzBitMatrix.h) -> the QR detector
// and decoder the way the QR reader runs them: the pure-symbol sampling with
// PURE_BARCODE, else the finder pattern search, the alignment pattern search
// and the grid sampling, and with TRY_HARDER the other finder triples.
// Skipping the binarizer puts every mutation straight into the detector's
// view of the picture.
//
// Flag bits (after the scale): TRY_HARDER, PURE_BARCODE.

#include "FuzzBitMatrix.h"

#include "Common/DetectorResult.h"
#include "DecodeHintType.h"
#include "DecoderResult.h"
#include "Exceptions.h"
#include "QrCode/Internal/Decoder.h"
#include "QrCode/Internal/Detector.h"
#include "QrCode/QRCodeReader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using ruvqr::TDecodeHintType;

void Check(bool condition) {
  if (!condition)
    std::abort();
}

// A sampled QR grid is square, and its points lie where pixels can be.
void CheckDetected(const ruvqr::TDetectorResult &detected) {
  Check(detected.bits().width() == detected.bits().height());
  for (const auto &point : detected.points())
    Check(point == nullptr || (std::isfinite(point->x()) && std::isfinite(point->y())));
}

void Report(const ruvqr::TDecoderResult *decoded) {
  if (decoded != nullptr && std::getenv("RUVQR_FUZZ_VERBOSE") != nullptr)
    std::fprintf(stderr, "qr_detector: \"%s\"\n", decoded->Text.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ruvqr::fuzz::TFuzzInput in(data, size);
  ruvqr::fuzz::TFuzzBitMatrix input = ruvqr::fuzz::ReadBitMatrix(in);
  ruvqr::TDecodeHints hints;
  if (input.flags & 1u)
    hints[TDecodeHintType::TRY_HARDER] = std::monostate{};

  ruvqr::QrCode::Internal::TQRDecoder decoder;
  try {
    if (input.flags & 2u) {
      if (const auto bits = ruvqr::QrCode::TQRCodeReader::pureBits(input.image)) {
        Check(bits->width() == bits->height());
        Report(decoder.decode(*bits, &hints).get());
      }
      return 0;
    }
    ruvqr::QrCode::Internal::TDetector detector(input.image);
    std::unique_ptr<ruvqr::TDecoderResult> decoded;
    if (const auto detected = detector.detect(&hints)) {
      CheckDetected(*detected);
      decoded = decoder.decode(detected->bits(), &hints);
    }
    if (!decoded && hints.count(TDecodeHintType::TRY_HARDER) != 0)
      detector.detectOthers(&hints, [&](ruvqr::TDetectorResult &candidate) {
        CheckDetected(candidate);
        decoded = decoder.decode(candidate.bits(), &hints);
        return decoded != nullptr;
      });
    Report(decoded.get());
  } catch (const ruvqr::Exception &e) {
    // A malformed bit stream: the one error the reader passes on.
    if (std::getenv("RUVQR_FUZZ_VERBOSE") != nullptr)
      std::fprintf(stderr, "qr_detector: error \"%s\"\n", e.what());
  }
  return 0;
}
