// Fuzz target: bytes -> the QR bit-stream parser.
//
// Input layout: version selector, error-correction level selector, hint
// flags, then the data codewords. The version selector first picks one of the
// three version ranges (1-9, 10-26, 27-40: they differ in character-count
// widths), then a version inside it.

#include "FuzzInput.h"

#include "DecodeHintType.h"
#include "Exceptions.h"
#include "QrCode/Internal/DecodedBitStreamParser.h"
#include "QrCode/Internal/ErrorCorrectionLevel.h"
#include "QrCode/Internal/Version.h"

#include <array>

namespace {

using ruvqr::TDecodeHintType;
using ruvqr::QrCode::Internal::TErrorCorrectionLevel;

constexpr std::array<const char *, 8> kCharsets{nullptr,   "UTF-8",  "ISO-8859-1", "Shift_JIS",
                                                "GB18030", "cp1252", "NOPE",       "EUC-KR"};

const TErrorCorrectionLevel *Level(std::size_t choice) {
  switch (choice) {
  case 0:
    return &TErrorCorrectionLevel::L();
  case 1:
    return &TErrorCorrectionLevel::M();
  case 2:
    return &TErrorCorrectionLevel::Q();
  case 3:
    return &TErrorCorrectionLevel::H();
  default:
    return nullptr;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ruvqr::fuzz::TFuzzInput in(data, size);
  const std::uint8_t selector = in.Byte();
  constexpr std::array<std::array<int, 2>, 3> kRanges{{{1, 9}, {10, 26}, {27, 40}}};
  const auto &range = kRanges[selector % 3];
  const int version = range[0] + (selector / 3) % (range[1] - range[0] + 1);
  const TErrorCorrectionLevel *level = Level(in.Choice(5));
  const std::uint8_t flags = in.Byte();

  ruvqr::TDecodeHints hints;
  if (const char *charset = kCharsets[flags & 7u])
    hints[TDecodeHintType::CHARACTER_SET] = std::string(charset);
  if (flags & 8u)
    hints[TDecodeHintType::ASSUME_GS1] = std::monostate{};

  const std::span<const std::uint8_t> rest = in.Rest();
  const ruvqr::TBytes bytes(rest.begin(), rest.end());
  try {
    ruvqr::QrCode::Internal::TDecodedBitStreamParser::decode(
        bytes, ruvqr::QrCode::Internal::TVersion::getVersionForNumber(version), level,
        (flags & 16u) ? nullptr : &hints);
  } catch (const ruvqr::Exception &) {
    // "Format exception" for an alphanumeric value out of range.
  }
  return 0;
}
