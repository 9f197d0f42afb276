/*
 * Splits GS1 element strings into fields and checks them against the table of application
 * identifiers. ParseElementStrings walks through the data, finds where each field ends and hands
 * it to CheckedElement, which looks up the AI and checks the data component by component through
 * dataError and componentError. Once the fields are collected, CheckAssociations compares them
 * with each other. Failures are recorded as text in the elements and not thrown, and a later check
 * does not overwrite an earlier error.
 */
#include "GS1/ElementStrings.h"

#include "GS1/ApplicationIdentifiers.h"

#include <algorithm>
#include <cctype>

namespace ruvqr::GS1 {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// GS1 AI encodable character set 82: the invariant characters of ISO 646.
bool inCset82(char c) {
  static constexpr std::string_view SPECIALS = "!\"%&'()*+,-./:;<=>?_";
  return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
         SPECIALS.find(c) != std::string_view::npos;
}

bool inCset39(char c) {
  return isDigit(c) || (c >= 'A' && c <= 'Z') || c == '#' || c == '-' || c == '/';
}

bool inCset64(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '=';
}

bool inSet(char c, TCharacterSet set) {
  switch (set) {
  case TCharacterSet::Numeric:
    return isDigit(c);
  case TCharacterSet::Cset82:
    return inCset82(c);
  case TCharacterSet::Cset39:
    return inCset39(c);
  case TCharacterSet::Cset64:
    return inCset64(c);
  }
  return false;
}

// Expects digits only and does not check them. Callers pass at most four, so the value cannot
// overflow.
int number(std::string_view digits) {
  int value = 0;
  for (const char c : digits)
    value = value * 10 + (c - '0');
  return value;
}

// `month` must be 1 to 12, as it indexes the array; validDate tests that first. The century rule
// makes 2000 a leap year but not 2100.
int daysInMonth(int year, int month) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : DAYS[month - 1];
}

// Year, month and day; `year` holds all its digits (two-digit years are
// taken in 2000-2099 for the leap-year rule, which is the same for 1900-1999
// except 1900 itself, never a date a symbol carries).
bool validDate(int year, std::string_view monthDay, bool dayZeroAllowed) {
  const int month = number(monthDay.substr(0, 2));
  const int day = number(monthDay.substr(2, 2));
  if (month < 1 || month > 12)
    return false;
  if (day == 0)
    return dayZeroAllowed;
  return day <= daysInMonth(year, month);
}

// Takes HH or HHMM; with two characters the minutes are not looked at.
bool validHourMinute(std::string_view hhmm) {
  return number(hhmm.substr(0, 2)) < 24 && (hhmm.size() < 4 || number(hhmm.substr(2, 2)) < 60);
}

// The error of one component's data, or empty.
std::string componentError(std::string_view data, const TComponent &component) {
  // Characters come first because the checks below do arithmetic on digits. They also cut fixed
  // positions out of the data, relying on dataError having enforced the component's minimum
  // length.
  for (const char c : data)
    if (!inSet(c, component.set))
      return "invalid character";
  switch (component.check) {
  case TCheck::None:
    return {};
  case TCheck::CheckDigit:
    // The last character is compared with the digit computed from those before it, so `data` must
    // not be empty; dataError does not pass on empty data.
    return CheckDigit(data.substr(0, data.size() - 1)) == data.back() - '0' ? "" : "check digit";
  case TCheck::Date:
  case TCheck::DateDay00:
  case TCheck::DateHour:
  case TCheck::DateTime:
    if (!validDate(2000 + number(data.substr(0, 2)), data.substr(2, 4),
                   component.check == TCheck::DateDay00))
      return "invalid date";
    if (data.size() > 6 && !validHourMinute(data.substr(6)))
      return "invalid time";
    return {};
  case TCheck::LongDate:
  case TCheck::LongDateTime:
    if (!validDate(number(data.substr(0, 4)), data.substr(4, 4), false))
      return "invalid date";
    if (data.size() > 8 && !validHourMinute(data.substr(8)))
      return "invalid time";
    return {};
  case TCheck::Time:
    return validHourMinute(data) ? "" : "invalid time";
  case TCheck::MinuteSecond:
    if ((data.size() != 2 && data.size() != 4) || number(data.substr(0, 2)) > 59 ||
        (data.size() == 4 && number(data.substr(2, 2)) > 59))
      return "invalid time";
    return {};
  }
  return {};
}

// The error of an AI's whole data against its components, or empty.
std::string dataError(std::string_view data, const TApplicationIdentifier &entry) {
  // A content error is held back while the remaining components are measured, so a wrong length is
  // reported in preference to, say, a bad check digit in the first component.
  std::string firstError;
  for (const TComponent &component : entry.components) {
    if (data.empty()) {
      // Data that ends before an optional component is complete, and the components after it are
      // not examined either.
      if (component.optional)
        break;
      return "too short";
    }
    // A component takes as much as its maximum allows, leaving the rest to the next one. Whatever
    // remains after the last component makes the data too long.
    const auto length =
        std::min<std::size_t>(data.size(), static_cast<std::size_t>(component.maxLength));
    if (static_cast<int>(length) < component.minLength)
      return "too short";
    if (firstError.empty())
      firstError = componentError(data.substr(0, length), component);
    data.remove_prefix(length);
  }
  if (!data.empty())
    return "too long";
  return firstError;
}

// Compares AIs only, so an element whose own data is faulty still counts as present.
bool present(const std::vector<TElement> &elements, std::string_view pattern) {
  return std::any_of(elements.begin(), elements.end(),
                     [&](const TElement &e) { return MatchesAiPattern(e.ai, pattern); });
}

std::string joinedAis(const std::vector<std::string> &ais) {
  std::string text;
  for (const auto &ai : ais)
    text += (text.empty() ? "(" : " or (") + ai + ")";
  return text;
}

} // namespace

// Weights 3 and 1 alternate from the rightmost digit. For "0952123454321" the sum is 77, and 10 -
// 7 gives 3. The outer remainder turns 10 into 0 when the sum is a multiple of ten.
int CheckDigit(std::string_view digits) {
  int sum = 0;
  bool triple = true;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * (triple ? 3 : 1);
    triple = !triple;
  }
  return (10 - sum % 10) % 10;
}

bool TElementStrings::valid() const {
  // Without the first test an empty list would pass, since std::all_of is true for no elements.
  return !elements.empty() &&
         std::all_of(elements.begin(), elements.end(), [](const TElement &e) { return e.valid(); });
}

std::string TElementStrings::humanReadable() const {
  std::string text;
  for (const TElement &element : elements)
    text += "(" + element.ai + ")" + element.value;
  return text;
}

TElement CheckedElement(std::string ai, std::string value) {
  TElement element;
  element.ai = std::move(ai);
  element.value = std::move(value);
  const TApplicationIdentifier *entry = FindApplicationIdentifier(element.ai);
  // The lookup accepts an AI at the start of longer text, so the comparison makes sure that `ai`
  // is exactly the table's entry. On failure the title stays empty and `decimals` stays -1.
  if (entry == nullptr || entry->ai != element.ai) {
    element.error = "unknown application identifier";
    return element;
  }
  element.title = std::string(entry->title);
  element.decimals = entry->decimals;
  element.error = dataError(element.value, *entry);
  return element;
}

void CheckAssociations(std::vector<TElement> &elements) {
  const auto fail = [](TElement &element, std::string error) {
    if (element.error.empty())
      element.error = std::move(error);
  };
  for (std::size_t i = 0; i < elements.size(); ++i) {
    TElement &element = elements[i];
    // Each element is compared only with those before it, so the later one of a conflicting pair
    // gets the error. Repeating an AI with the same value is accepted. 3100 followed by 3102 fails
    // because both have implied decimals and share the prefix "310".
    for (std::size_t j = 0; j < i; ++j) {
      const TElement &earlier = elements[j];
      if (earlier.ai == element.ai && earlier.value != element.value)
        fail(element, "repeated with a different value");
      else if (element.decimals >= 0 && earlier.decimals >= 0 && earlier.ai != element.ai &&
               earlier.ai.substr(0, 3) == element.ai.substr(0, 3))
        fail(element, "not allowed with (" + earlier.ai + ")");
    }
    const TApplicationIdentifier *entry = FindApplicationIdentifier(element.ai);
    if (entry == nullptr || entry->ai != element.ai)
      continue;
    for (const auto &excluded : entry->excludes)
      for (const TElement &other : elements)
        if (&other != &element && MatchesAiPattern(other.ai, excluded))
          fail(element, "not allowed with (" + other.ai + ")");
    // Every group must be met, by any one of its AIs.
    for (const auto &group : entry->required)
      if (std::none_of(group.begin(), group.end(),
                       [&](const std::string &ai) { return present(elements, ai); }))
        fail(element, "requires " + joinedAis(group));
  }
}

TElementStrings ParseElementStrings(std::string_view data) {
  TElementStrings result;
  std::size_t pos = 0;
  while (pos < data.size()) {
    // Skips separators before an AI, including those that ended the previous field, since `pos` is
    // left on them.
    if (data[pos] == GROUP_SEPARATOR) {
      ++pos;
      continue;
    }
    const TApplicationIdentifier *entry = FindApplicationIdentifier(data.substr(pos, 4));
    if (entry == nullptr) {
      // Nothing after an unknown AI can be split: its length is unknown.
      std::size_t digits = pos;
      while (digits < data.size() && digits < pos + 4 && isDigit(data[digits]))
        ++digits;
      TElement unknown;
      unknown.ai = std::string(data.substr(pos, digits - pos));
      unknown.value = std::string(data.substr(digits));
      unknown.error = "unknown application identifier";
      result.elements.push_back(std::move(unknown));
      break;
    }
    pos += entry->ai.size();
    std::size_t end;
    if (entry->predefinedLength) {
      // In "01095212345432131725123110ABC" the GTIN takes 14 characters and the date 6, so 17 and
      // 10 are found without separators; 10 then runs to the end of the data.
      end = std::min(data.size(), pos + static_cast<std::size_t>(entry->maxDataLength()));
      // A separator inside a predefined-length field cuts it short.
      end = std::min(end, data.find(GROUP_SEPARATOR, pos));
    } else {
      // Without a separator the search gives npos, the largest value, and the minimum becomes the
      // end of the data.
      end = std::min(data.size(), data.find(GROUP_SEPARATOR, pos));
    }
    TElement element = CheckedElement(entry->ai, std::string(data.substr(pos, end - pos)));
    // Matches the exact text dataError returns, so the two must be changed together. A
    // variable-length field that is too long has probably swallowed the next AI.
    if (element.error == "too long" && !entry->predefinedLength)
      element.error = "too long (missing group separator?)";
    result.elements.push_back(std::move(element));
    pos = end;
  }
  CheckAssociations(result.elements);
  return result;
}

} // namespace ruvqr::GS1
