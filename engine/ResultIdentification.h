#pragma once
// Stamps a result with what the symbol says about itself: its AIM
// symbology identifier (SYMBOLOGY_IDENTIFIER) and, when it carries GS1 data,
// the parsed element strings (GS1_ELEMENT_STRINGS). A result carries GS1
// data when its identifier says FNC1 first (]C1, ]d2, ]d5, ]Q3, ]Q4), when
// it is an EAN/UPC (its number is a GTIN), or when its text is a GS1 Digital
// Link URI. The result's text is left as the reader made it.

#include "ReadResult.h"

#include <optional>
#include <string>
#include <string_view>

namespace ruvqr {

// The element string is taken from the text: "]C1" (Code 128 under
// ASSUME_GS1) and a leading group separator (Data Matrix FNC1) are dropped;
// an EAN/UPC number becomes AI (01) with its 14-digit GTIN.
void IdentifyResult(TReadResult &result, const std::string &symbologyIdentifier);
// For a reader whose text has lost the separators (Code 128 without
// ASSUME_GS1): the element string is handed over.
void IdentifyResult(TReadResult &result, const std::string &symbologyIdentifier,
                    std::string_view elementString);

// IdentifyResult on a fresh result, handed back (nullptr stays nullptr).
std::unique_ptr<TReadResult> Identified(std::unique_ptr<TReadResult> result,
                                        const std::string &symbologyIdentifier);

// The result's AIM symbology identifier, or empty.
std::string SymbologyIdentifierOf(const TReadResult &result);

// The 14-digit GTIN of an EAN-13, EAN-8, UPC-A or UPC-E number, or empty.
std::string GtinOf(const std::string &text, TBarcodeFormat format);

} // namespace ruvqr
