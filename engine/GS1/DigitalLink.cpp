/*
 * Turns a web URI that carries GS1 data in its path and query into a list of checked elements.
 * ParseDigitalLink cuts the URI into path segments and a query, finds the primary key among the
 * segments, and reads the path from there on as pairs of AI and value. The key decides which
 * qualifiers may follow and in what order, while CheckedElement judges the data of recognised AIs.
 * CheckAssociations comes last because its rules need the path and query elements together.
 */
#include "GS1/DigitalLink.h"

#include "GS1/ApplicationIdentifiers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace ruvqr::GS1 {

namespace {

struct TPrimaryKey {
  std::string_view ai;
  // The qualifiers the key may carry, in the order they must appear. Each
  // entry lists alternatives (01 takes 22, then 10, then 21; or 235).
  std::vector<std::vector<std::string_view>> qualifiers;
};

// Built on the first call and kept until the program ends, so the pointers primaryKey returns stay
// valid. With an empty list, a known AI that follows the key in the path is reported as an error.
const std::vector<TPrimaryKey> &primaryKeys() {
  static const std::vector<TPrimaryKey> KEYS{
      {"01", {{"22", "235"}, {"10"}, {"21"}}},
      {"8006", {{"22"}, {"10"}, {"21"}}},
      {"8013", {{"7040"}}},
      {"8010", {{"8011"}}},
      {"414", {{"254", "7040"}}},
      {"417", {{"7040"}}},
      {"8017", {{"8019"}}},
      {"8018", {{"8019"}}},
      {"00", {}},
      {"253", {}},
      {"255", {}},
      {"401", {}},
      {"402", {}},
      {"8003", {}},
      {"8004", {{"7040"}}},
  };
  return KEYS;
}

// Short names of the path AIs (GS1 Digital Link 1.1).
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> SHORT_NAMES{{
    {"gtin", "01"},   {"itip", "8006"}, {"cpv", "22"},   {"lot", "10"},    {"ser", "21"},
    {"tpx", "235"},   {"sscc", "00"},   {"gln", "414"},  {"glnx", "254"},  {"party", "417"},
    {"gdti", "253"},  {"ginc", "401"},  {"gsin", "402"}, {"grai", "8003"}, {"giai", "8004"},
    {"cpid", "8010"}, {"cpsn", "8011"}, {"gmn", "8013"}, {"gsrn", "8018"}, {"gsrnp", "8017"},
    {"srin", "8019"}, {"gcn", "255"},
}};

// Returns an empty string for a segment that names no AI. The table lookup matches by prefix, so
// "0112" would find "01"; comparing the entry with the whole segment rejects that. Short names
// must match exactly, including case.
std::string aiOf(std::string_view segment) {
  for (const auto &[name, ai] : SHORT_NAMES)
    if (segment == name)
      return std::string(ai);
  if (!segment.empty() &&
      std::all_of(segment.begin(), segment.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const TApplicationIdentifier *entry = FindApplicationIdentifier(segment);
    if (entry != nullptr && entry->ai == segment)
      return std::string(segment);
  }
  return {};
}

const TPrimaryKey *primaryKey(std::string_view ai) {
  for (const TPrimaryKey &key : primaryKeys())
    if (key.ai == ai)
      return &key;
  return nullptr;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Percent-decoding; a "%" not followed by two hex digits stays as it is.
std::string percentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      // Two hex digits make one byte: "%2F" gives 2 * 16 + 15 = 47, a slash. Decoding happens
      // after the path is split, so such a slash stays inside its value.
      decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// Returns at least one part: empty text gives one empty part, and a separator at the end adds an
// empty last part. The parts are views into `text`.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos)
      return parts;
    text.remove_prefix(end + 1);
  }
}

// `prefix` must be given in lower case, since only `text` is lowered. The cast to unsigned char is
// needed because std::tolower is undefined for negative values.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))) != prefix[i])
      return false;
  return true;
}

// Leading zeros do not change the mod 10 check digit, whose weights are counted from the right.
// Other lengths pass unchanged, so that the later length check reports them.
std::string paddedGtin(std::string value) {
  if (value.size() == 8 || value.size() == 12 || value.size() == 13)
    value.insert(0, 14 - value.size(), '0');
  return value;
}

} // namespace

std::optional<TElementStrings> ParseDigitalLink(std::string_view uri) {
  std::size_t schemeLength = 0;
  if (startsWithNoCase(uri, "https://"))
    schemeLength = 8;
  else if (startsWithNoCase(uri, "http://"))
    schemeLength = 7;
  else
    return std::nullopt;
  std::string_view rest = uri.substr(schemeLength);
  // The fragment is cut off before the query is sought, so a "?" inside the fragment does not
  // start a query.
  rest = rest.substr(0, rest.find('#'));
  const std::size_t queryStart = rest.find('?');
  const std::string_view query =
      queryStart == std::string_view::npos ? std::string_view() : rest.substr(queryStart + 1);
  rest = rest.substr(0, queryStart);
  const std::size_t pathStart = rest.find('/');
  if (pathStart == std::string_view::npos || pathStart == 0)
    return std::nullopt;
  std::vector<std::string_view> segments = split(rest.substr(pathStart + 1), '/');
  if (!segments.empty() && segments.back().empty())
    segments.pop_back(); // a trailing slash

  // The primary key is the first key AI from which the rest of the path
  // pairs up; what comes before it is the host's own path prefix.
  std::size_t keyIndex = segments.size();
  // An even number of segments must remain from the key on. In "shop/01/09521234543213/10/ABC"
  // there are five segments; "shop" leaves five and is skipped, "01" leaves four and becomes the
  // key.
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    if ((segments.size() - i) % 2 == 0 && primaryKey(aiOf(segments[i])) != nullptr) {
      keyIndex = i;
      break;
    }
  }
  if (keyIndex == segments.size())
    return std::nullopt;

  TElementStrings result;
  const TPrimaryKey &key = *primaryKey(aiOf(segments[keyIndex]));
  std::size_t nextQualifier = 0;
  for (std::size_t i = keyIndex; i + 1 < segments.size(); i += 2) {
    const std::string ai = aiOf(segments[i]);
    std::string value = percentDecoded(segments[i + 1]);
    if (ai == "01" || ai == "02")
      value = paddedGtin(std::move(value));
    if (ai.empty()) {
      TElement unknown;
      unknown.ai = percentDecoded(segments[i]);
      unknown.value = std::move(value);
      unknown.error = "unknown application identifier";
      result.elements.push_back(std::move(unknown));
      continue;
    }
    TElement element = CheckedElement(ai, std::move(value));
    if (i != keyIndex) {
      // Qualifiers follow the key in their fixed order; each may be left out.
      std::size_t slot = nextQualifier;
      // Searches from the first slot still open. For key 01, a 10 takes slot 1 and leaves slot 2
      // next, so a later 22 or a second 10 finds no slot.
      while (slot < key.qualifiers.size() &&
             std::find(key.qualifiers[slot].begin(), key.qualifiers[slot].end(), ai) ==
                 key.qualifiers[slot].end())
        ++slot;
      if (slot == key.qualifiers.size()) {
        // An error in the data itself takes precedence over the misplaced qualifier. The next slot
        // stays as it was, so later qualifiers are judged as if this one were absent.
        if (element.error.empty())
          element.error = "not a key qualifier of (" + std::string(key.ai) + ") here";
      } else {
        nextQualifier = slot + 1;
      }
    }
    result.elements.push_back(std::move(element));
  }

  // An empty query still yields one empty parameter, which is dropped here for want of "=".
  for (const std::string_view parameter : split(query, '&')) {
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos)
      continue;
    const std::string name = percentDecoded(parameter.substr(0, equals));
    if (name.empty() ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue; // linkType, context and other non-AI attributes
    std::string value = percentDecoded(parameter.substr(equals + 1));
    // A numeric name that is not in the table is kept as an element with an error, not ignored
    // like the other attributes.
    result.elements.push_back(CheckedElement(name, std::move(value)));
  }
  CheckAssociations(result.elements);
  return result;
}

} // namespace ruvqr::GS1
