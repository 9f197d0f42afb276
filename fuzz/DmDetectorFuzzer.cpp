// Fuzz target: bytes -> a bit matrix (FuzzBitMatrix.h) -> the Data Matrix
// detectors and decoder the way the Data Matrix reader runs them: the
// pure-symbol sampling with PURE_BARCODE, else the white-rectangle detector
// with its other top-right candidates, then the connected-area detector for
// dark and for light symbols.
//
// Flag bits (after the scale): PURE_BARCODE.

#include "FuzzBitMatrix.h"

#include "Common/DetectorResult.h"
#include "Datamatrix/DataMatrixReader.h"
#include "Datamatrix/Internal/ComponentDetector.h"
#include "Datamatrix/Internal/Decoder.h"
#include "Datamatrix/Internal/Detector.h"
#include "DecoderResult.h"
#include "Exceptions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void Check(bool condition) {
  if (!condition)
    std::abort();
}

void CheckDetected(const ruvqr::TDetectorResult &detected) {
  Check(detected.bits().width() > 0 && detected.bits().height() > 0);
  for (const auto &point : detected.points())
    Check(point == nullptr || (std::isfinite(point->x()) && std::isfinite(point->y())));
}

void Report(const ruvqr::TDecoderResult *decoded) {
  if (decoded != nullptr && std::getenv("RUVQR_FUZZ_VERBOSE") != nullptr)
    std::fprintf(stderr, "dm_detector: \"%s\"\n", decoded->Text.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ruvqr::fuzz::TFuzzInput in(data, size);
  const ruvqr::fuzz::TFuzzBitMatrix input = ruvqr::fuzz::ReadBitMatrix(in);
  ruvqr::Datamatrix::Internal::TDataMatrixDecoder decoder;
  try {
    if (input.flags & 1u) {
      if (const auto bits = ruvqr::Datamatrix::TDataMatrixReader::pureSymbolBits(input.image))
        Report(decoder.decode(*bits).get());
      return 0;
    }
    const ruvqr::Datamatrix::Internal::TDataMatrixDetector detector(input.image);
    std::unique_ptr<ruvqr::TDecoderResult> decoded;
    if (const auto detected = detector.detect()) {
      CheckDetected(*detected);
      decoded = decoder.decode(detected->bits());
      if (!decoded) {
        const auto candidates = detector.detectCandidates(3);
        for (std::size_t i = 1; i < candidates.size() && !decoded; ++i) {
          CheckDetected(*candidates[i]);
          decoded = decoder.decode(candidates[i]->bits());
        }
      }
    }
    for (const bool lightOnDark : {false, true}) {
      if (decoded)
        break;
      const ruvqr::Datamatrix::Internal::TComponentDetector components(input.image, lightOnDark);
      for (const auto &candidate : components.detect(24)) {
        CheckDetected(*candidate);
        try {
          decoded = decoder.decode(candidate->bits());
        } catch (const ruvqr::EArgumentException &) {
          continue; // the reader skips such a grid too
        }
        if (decoded)
          break;
      }
    }
    Report(decoded.get());
  } catch (const ruvqr::Exception &e) {
    // A malformed bit stream: the one error the reader passes on.
    if (std::getenv("RUVQR_FUZZ_VERBOSE") != nullptr)
      std::fprintf(stderr, "dm_detector: error \"%s\"\n", e.what());
  }
  return 0;
}
