#pragma once
// The country (GS1 member organisation) of an EAN-13 or UPC-A number, from
// the first three digits of the number.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ruvqr::OneD {

class TEANManufacturerOrgSupport {
public:
  // The country identifier for the number's first three digits ("US/CA",
  // "DE", ...), or the empty string when the prefix is in no range or the
  // text does not start with three digits. The table is filled on the first
  // lookup and kept.
  std::string lookupCountryIdentifier(std::string_view productCode);

  // Entries in the table (0 before the first lookup).
  int RangeCount() const { return static_cast<int>(ranges.size()); }

private:
  void buildPrefixTable();
  // One prefix ({p}) or a range of prefixes ({first, last}).
  void addPrefixRange(std::vector<int> range, std::string_view id);

  std::vector<std::vector<int>> ranges;
  std::vector<std::string> countryIdentifiers;
};

} // namespace ruvqr::OneD
