// Fuzz target: bytes -> the Data Matrix bit-stream parser (the corrected
// data codewords of an ECC 200 symbol: ASCII, C40, Text, ANSI X12, EDIFACT,
// Base 256, ECI, FNC1, structured append).

#include "ByteSegments.h"
#include "Datamatrix/Internal/DecodedBitStreamParser.h"
#include "Exceptions.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const ruvqr::TBytes bytes(data, data + size);
  try {
    ruvqr::Datamatrix::Internal::TDecodedBitStreamParser::decode(bytes);
  } catch (const ruvqr::Exception &) {
    // Malformed data.
  } catch (const ruvqr::EArgumentException &) {
    // A Base 256 length codeword missing at the end of the data.
  } catch (const ruvqr::EInvalidOpException &) {
    // A byte conversion that cannot run.
  }
  return 0;
}
