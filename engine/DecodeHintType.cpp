/*
 * Looks up typed values in a hint dictionary. The getters share one template that turns a null
 * dictionary, a missing key and a value of another kind into the same nullptr, so a caller needs a
 * single test.
 */
#include "DecodeHintType.h"

namespace ruvqr {

namespace {

template <typename T> const T *hintValue(const TDecodeHints *hints, TDecodeHintType type) {
  if (hints == nullptr)
    return nullptr;
  const auto it = hints->find(type);
  return it == hints->end() ? nullptr : std::get_if<T>(&it->second);
}

} // namespace

bool HasHint(const TDecodeHints *hints, TDecodeHintType type) {
  return hints != nullptr && hints->count(type) != 0;
}

const std::string *HintString(const TDecodeHints *hints, TDecodeHintType type) {
  return hintValue<std::string>(hints, type);
}

const std::vector<std::int32_t> *HintInts(const TDecodeHints *hints, TDecodeHintType type) {
  return hintValue<std::vector<std::int32_t>>(hints, type);
}

const std::vector<TBarcodeFormat> *HintFormats(const TDecodeHints *hints, TDecodeHintType type) {
  return hintValue<std::vector<TBarcodeFormat>>(hints, type);
}

TResultPointCallback HintCallback(const TDecodeHints *hints) {
  const auto *event = hintValue<std::shared_ptr<TResultPointEventObject>>(
      hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
  // Both the hint and the shared pointer inside it can be empty, so both are tested before Event()
  // is called.
  if (event == nullptr || !*event)
    return {};
  return (*event)->Event();
}

} // namespace ruvqr
