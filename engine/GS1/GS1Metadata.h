#pragma once
// The metadata value of a result that carries GS1 data: its AIs and values
// with the outcome of every check, under GS1_ELEMENT_STRINGS.

#include "GS1/ElementStrings.h"
#include "ReadResult.h"

#include <utility>

namespace ruvqr::GS1 {

class IGS1Metadata : public IMetaData {
public:
  IGS1Metadata(TElementStrings value, bool digitalLink)
      : FValue(std::move(value)), FDigitalLink(digitalLink) {}
  const TElementStrings &Value() const { return FValue; }
  // True when the data came from a GS1 Digital Link URI.
  bool DigitalLink() const { return FDigitalLink; }

private:
  const TElementStrings FValue;
  const bool FDigitalLink;
};

// The GS1 data of a result, or nullptr when it has none.
std::shared_ptr<const IGS1Metadata> GS1MetadataOf(const TReadResult &result);

} // namespace ruvqr::GS1
