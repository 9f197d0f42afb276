// Fuzz target: bytes -> Reed-Solomon decoding over a fuzzed field with a
// fuzzed number of check codewords.
//
// Input layout: field selector, check-codeword count (2 bytes), then the
// received block: one byte per codeword for fields of up to 256 elements, two
// bytes (big-endian, not reduced: values outside the field are allowed) for
// larger fields.
//
// Besides not failing, a block the decoder accepts must be a codeword (a
// second decode changes nothing) and may differ from the received block in at
// most twoS / 2 places.

#include "FuzzInput.h"

#include "Common/ReedSolomon/GenericGF.h"
#include "Common/ReedSolomon/ReedSolomonDecoder.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace {

using ruvqr::Common::ReedSolomon::TGenericGF;

const TGenericGF &Field(std::size_t choice) {
  switch (choice) {
  case 0:
    return TGenericGF::QrField();
  case 1:
    return TGenericGF::DataMatrixField();
  case 2:
    return TGenericGF::Gf1024Field();
  case 3:
    return TGenericGF::Gf4096Field();
  case 4:
    return TGenericGF::Gf64Field();
  case 5:
    return TGenericGF::Gf16Field();
  case 6:
    return TGenericGF::Gf64FieldB();
  default:
    return TGenericGF::Gf256FieldB();
  }
}

void Check(bool condition) {
  if (!condition)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ruvqr::fuzz::TFuzzInput in(data, size);
  const TGenericGF &field = Field(in.Choice(8));
  // Mostly small counts, now and then a negative or a huge one.
  const auto twoS = static_cast<std::int16_t>(in.Word());
  const bool wide = field.size() > 256;

  std::vector<std::int32_t> received;
  const std::span<const std::uint8_t> rest = in.Rest();
  if (wide) {
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
      received.push_back(rest[i] << 8 | rest[i + 1]);
  } else {
    received.assign(rest.begin(), rest.end());
  }

  const ruvqr::Common::ReedSolomon::TReedSolomonDecoder decoder(field);
  std::vector<std::int32_t> corrected = received;
  if (!decoder.decode(corrected, twoS))
    return 0;
  Check(corrected.size() == received.size());
  std::size_t changes = 0;
  for (std::size_t i = 0; i < received.size(); ++i) {
    Check(corrected[i] >= 0 && corrected[i] < field.size());
    changes += corrected[i] != received[i];
  }
  // A count of zero or less checks nothing and may correct nothing.
  Check(changes <= static_cast<std::size_t>(twoS > 0 ? twoS / 2 : 0));
  std::vector<std::int32_t> again = corrected;
  Check(decoder.decode(again, twoS) && again == corrected);
  return 0;
}
