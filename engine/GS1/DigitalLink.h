#pragma once
// GS1 Digital Link URIs: "https://<any host>[/<path prefix>]/01/<gtin>/10/
// <batch>?17=<date>" and the other primary keys with their key qualifiers
// and query attributes, parsed into the same AI list as an element string
// and checked the same way.

#include "GS1/ElementStrings.h"

#include <optional>
#include <string_view>

namespace ruvqr::GS1 {

// The AIs of a GS1 Digital Link URI, or nothing when `uri` is not one (not
// http or https, or no primary key in its path). Path elements come first
// (primary key, then its qualifiers), then the query's numeric AIs in
// their order; other query parameters (linkType, ...) and the fragment are
// ignored. Path AIs may also be given by their short names ("gtin", "lot",
// "ser", ...). Values are percent-decoded; a GTIN of 8, 12 or 13 digits is
// padded to 14. A qualifier the key does not take, or out of order, is an
// error on that element.
std::optional<TElementStrings> ParseDigitalLink(std::string_view uri);

} // namespace ruvqr::GS1
