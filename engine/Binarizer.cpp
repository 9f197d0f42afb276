/*
 * Keeps the luminance source for the concrete binarizers and gives them checked access to its grey
 * levels.
 */
#include "Binarizer.h"

#include "Exceptions.h"

#include <algorithm>

namespace ruvqr {

TBinarizer::TBinarizer(std::shared_ptr<TLuminanceSource> source) : FSource(std::move(source)) {
  if (!FSource)
    throw EArgumentException("Source must be non-null.");
}

const TBytes *TBinarizer::wholeImage(int minimumDimension) const {
  const int width = FSource->Width();
  const int height = FSource->Height();
  if (width < minimumDimension || height < minimumDimension)
    return nullptr;
  const TBytes &luminances = FSource->Matrix();
  // With a shorter array, a loop over width * height pixels would read past the end.
  if (luminances.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return nullptr;
  return &luminances;
}

} // namespace ruvqr
