#pragma once
// GS1 element strings: the data of a GS1-128, GS1 DataMatrix or GS1 QR Code
// symbol (application identifiers, each followed by its data, variable-length
// fields ended by the group separator 0x1D) split into its fields and
// checked against the AI table: lengths, character sets, check digits,
// dates, and the AIs that require or exclude each other.

#include <string>
#include <string_view>
#include <vector>

namespace ruvqr::GS1 {

constexpr char GROUP_SEPARATOR = 0x1D;

// One AI and its data. `error` is empty for a field that passed every check,
// otherwise it says what failed ("check digit", "invalid date", ...).
struct TElement {
  std::string ai;    // "01"; for data that could not be split, the digits where the AI was expected
  std::string title; // "GTIN"; empty for an unknown AI
  std::string value; // the data, without separators
  int decimals = -1; // implied decimal places of 310n ... 395n, else -1
  std::string error;
  bool valid() const { return error.empty(); }
  bool operator==(const TElement &) const = default;
};

struct TElementStrings {
  std::vector<TElement> elements;
  bool valid() const;
  // "(01)09521234543213(17)251231(10)ABC"
  std::string humanReadable() const;
};

// Splits an element string. A leading group separator (FNC1 first in a Data
// Matrix) and a trailing one are ignored. Data that cannot be split (an
// unknown AI, a field too short) becomes a last element with the error.
TElementStrings ParseElementStrings(std::string_view data);

// Checks one AI's data against the table (length, character set, check
// digits, dates) and fills title, decimals and error; the element's `ai`
// must be set. Used for element strings and for Digital Link URIs alike.
TElement CheckedElement(std::string ai, std::string value);

// Checks the rules between the AIs of one message: a repeated AI with a
// different value, two members of one family (3100 with 3102), AIs that
// exclude each other and AIs that require another. Errors are added to the
// elements concerned (an element keeps its first error).
void CheckAssociations(std::vector<TElement> &elements);

// The GS1 mod 10 check digit of the digits (without the check digit).
int CheckDigit(std::string_view digits);

} // namespace ruvqr::GS1
