#pragma once
// The table of GS1 application identifiers (AIs): for each AI its data
// title, the form of its data (components with length, character set and
// check), whether its length is predefined (no separator follows it), and
// the AIs it requires or must not appear with.

#include <string>
#include <string_view>
#include <vector>

namespace ruvqr::GS1 {

enum class TCharacterSet {
  Numeric, // digits
  Cset82,  // GS1 AI encodable character set 82 (the invariant ISO 646 subset)
  Cset39,  // GS1 AI encodable character set 39: digits, capitals, # - /
  Cset64,  // GS1 AI encodable character set 64: base64url and =
};

enum class TCheck {
  None,
  CheckDigit,   // GS1 mod 10 check digit in the last position
  Date,         // YYMMDD
  DateDay00,    // YYMMDD, DD may be 00 (only year and month known)
  DateHour,     // YYMMDDHH
  DateTime,     // YYMMDDHHMM
  LongDate,     // YYYYMMDD
  LongDateTime, // YYYYMMDDHHMM
  Time,         // HHMM
  MinuteSecond, // MM or MMSS
};

struct TComponent {
  TCharacterSet set = TCharacterSet::Numeric;
  int minLength = 0;
  int maxLength = 0;
  TCheck check = TCheck::None;
  bool optional = false;
};

struct TApplicationIdentifier {
  std::string ai;         // "01", "3103", ...
  std::string_view title; // data title: "GTIN", "NET WEIGHT (kg)", ...
  std::vector<TComponent> components;
  bool predefinedLength = false; // ends without a separator
  int decimals = -1;             // implied decimal places (310n ... 395n), else -1
  // Each inner list is one requirement: at least one of its AIs must be
  // present ("310n" stands for the whole family).
  std::vector<std::vector<std::string>> required;
  std::vector<std::string> excludes; // AIs that must not appear with this one
  int minDataLength() const;
  int maxDataLength() const;
};

// The AI that `digits` starts with (2, 3 or 4 digits), or nullptr.
const TApplicationIdentifier *FindApplicationIdentifier(std::string_view digits);

// True when `ai` matches `pattern`, where a trailing "n" in the pattern
// stands for any digit ("310n" matches "3103").
bool MatchesAiPattern(std::string_view ai, std::string_view pattern);

} // namespace ruvqr::GS1
