#pragma once
// Keys of the metadata a reader attaches to a result.

#include <cstdint>

namespace ruvqr {

enum class TResultMetadataType : std::uint8_t {
  OTHER,
  ORIENTATION,                // integer, degrees (0 to 359)
  BYTE_SEGMENTS,              // byte segments
  ERROR_CORRECTION_LEVEL,     // text
  ISSUE_NUMBER,               // text
  SUGGESTED_PRICE,            // text
  POSSIBLE_COUNTRY,           // text
  UPC_EAN_EXTENSION,          // text
  STRUCTURED_APPEND_SEQUENCE, // integer
  STRUCTURED_APPEND_PARITY,   // integer
  PDF417_EXTRA_METADATA,
  AZTEC_EXTRA_METADATA,
  SYMBOLOGY_IDENTIFIER, // text: the AIM symbology identifier ("]Q1", "]C1", ...)
  GS1_ELEMENT_STRINGS   // GS1 data (GS1/GS1Metadata.h): the AIs, values and checks
};

} // namespace ruvqr
