#pragma once
// Decode hints: a dictionary from hint type to value. An absent dictionary
// (nullptr) means no hints; a present key switches its hint on even when its
// value is empty (std::monostate).

#include "BarcodeFormat.h"
#include "ResultPoint.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ruvqr {

enum class TDecodeHintType : std::uint8_t {
  OTHER,
  PURE_BARCODE,                  // presence
  POSSIBLE_FORMATS,              // std::vector<TBarcodeFormat>
  TRY_HARDER,                    // presence
  CHARACTER_SET,                 // std::string: an encoding name
  ALLOWED_LENGTHS,               // std::vector<int32_t>
  ASSUME_CODE_39_CHECK_DIGIT,    // presence
  NEED_RESULT_POINT_CALLBACK,    // std::shared_ptr<TResultPointEventObject>
  ASSUME_MSI_CHECK_DIGIT,        // never read
  USE_CODE_39_EXTENDED_MODE,     // presence
  RELAXED_CODE_39_EXTENDED_MODE, // never read
  TRY_HARDER_WITHOUT_ROTATION,   // presence
  ASSUME_GS1,                    // presence
  RETURN_CODABAR_START_END,      // never read
  ALLOWED_EAN_EXTENSIONS,        // std::vector<int32_t>
  ENABLE_INVERSION               // presence
};

using THintValue =
    std::variant<std::monostate, std::vector<TBarcodeFormat>, std::string,
                 std::vector<std::int32_t>, std::shared_ptr<TResultPointEventObject>>;
using TDecodeHints = std::map<TDecodeHintType, THintValue>;

// True when `hints` is not null and holds the key.
bool HasHint(const TDecodeHints *hints, TDecodeHintType type);
// The value of the key when it is of that kind; nullptr when the dictionary
// or the key is absent or the value is of another kind.
const std::string *HintString(const TDecodeHints *hints, TDecodeHintType type);
const std::vector<std::int32_t> *HintInts(const TDecodeHints *hints, TDecodeHintType type);
const std::vector<TBarcodeFormat> *
HintFormats(const TDecodeHints *hints, TDecodeHintType type = TDecodeHintType::POSSIBLE_FORMATS);
// The callback of NEED_RESULT_POINT_CALLBACK; empty when the hint is absent,
// holds no event object, or the object's callback is unset.
TResultPointCallback HintCallback(const TDecodeHints *hints);

} // namespace ruvqr
