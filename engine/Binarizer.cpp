#include "Binarizer.h"

#include "Exceptions.h"

namespace ruvqr {

TBinarizer::TBinarizer(std::shared_ptr<TLuminanceSource> source) : FSource(std::move(source)) {
  if (!FSource)
    throw EArgumentException("Source must be non-null.");
}

} // namespace ruvqr
