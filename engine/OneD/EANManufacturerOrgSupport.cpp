/*
 * Maps the leading three digits of a product number to a country identifier. The first lookup
 * fills two parallel lists, one of prefix ranges and one of identifiers, and each lookup then
 * scans the ranges in ascending order until one contains the prefix or starts beyond it.
 */
#include "OneD/EANManufacturerOrgSupport.h"

namespace ruvqr::OneD {

std::string TEANManufacturerOrgSupport::lookupCountryIdentifier(std::string_view productCode) {
  // This runs before the text is checked, so even a lookup that fails on its input fills the
  // table.
  if (ranges.empty())
    buildPrefixTable();
  if (productCode.size() < 3)
    return {};
  int prefix = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = productCode[i];
    if (c < '0' || c > '9')
      return {};
    // Leading zeros count as digits: "012" becomes 12, which falls in the range 0 to 19.
    prefix = prefix * 10 + (c - '0');
  }
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const std::vector<int> &range = ranges[i];
    // The ranges ascend, so once one starts above the prefix no later one can match. For 381, the
    // entry 380 ends too low and the next, 383, starts too high, which ends the search.
    if (range.front() > prefix)
      return {};
    if (prefix <= range.back())
      return countryIdentifiers[i];
  }
  return {};
}

// Both lists must grow together, as the lookup uses a range's index to find its identifier.
void TEANManufacturerOrgSupport::addPrefixRange(std::vector<int> range, std::string_view id) {
  ranges.push_back(std::move(range));
  countryIdentifiers.emplace_back(id);
}

// Entries are appended without clearing the lists, so the caller runs this only while they are
// empty. New entries must keep the ascending order and not overlap, or the early exit of the
// lookup would miss them.
void TEANManufacturerOrgSupport::buildPrefixTable() {
  struct TEntry {
    int first;
    int last;
    const char *id;
  };
  // Ascending; a single prefix has first == last.
  static constexpr TEntry kTable[] = {
      {0, 19, "US/CA"},   {30, 39, "US"},     {60, 139, "US/CA"}, {300, 379, "FR"},
      {380, 380, "BG"},   {383, 383, "SI"},   {385, 385, "HR"},   {387, 387, "BA"},
      {400, 440, "DE"},   {450, 459, "JP"},   {460, 469, "RU"},   {471, 471, "TW"},
      {474, 474, "EE"},   {475, 475, "LV"},   {476, 476, "AZ"},   {477, 477, "LT"},
      {478, 478, "UZ"},   {479, 479, "LK"},   {480, 480, "PH"},   {481, 481, "BY"},
      {482, 482, "UA"},   {484, 484, "MD"},   {485, 485, "AM"},   {486, 486, "GE"},
      {487, 487, "KZ"},   {489, 489, "HK"},   {490, 499, "JP"},   {500, 509, "GB"},
      {520, 520, "GR"},   {528, 528, "LB"},   {529, 529, "CY"},   {531, 531, "MK"},
      {535, 535, "MT"},   {539, 539, "IE"},   {540, 549, "BE/LU"}, {560, 560, "PT"},
      {569, 569, "IS"},   {570, 579, "DK"},   {590, 590, "PL"},   {594, 594, "RO"},
      {599, 599, "HU"},   {600, 601, "ZA"},   {603, 603, "GH"},   {608, 608, "BH"},
      {609, 609, "MU"},   {611, 611, "MA"},   {613, 613, "DZ"},   {616, 616, "KE"},
      {618, 618, "CI"},   {619, 619, "TN"},   {621, 621, "SY"},   {622, 622, "EG"},
      {624, 624, "LY"},   {625, 625, "JO"},   {626, 626, "IR"},   {627, 627, "KW"},
      {628, 628, "SA"},   {629, 629, "AE"},   {640, 649, "FI"},   {690, 695, "CN"},
      {700, 709, "NO"},   {729, 729, "IL"},   {730, 739, "SE"},   {740, 740, "GT"},
      {741, 741, "SV"},   {742, 742, "HN"},   {743, 743, "NI"},   {744, 744, "CR"},
      {745, 745, "PA"},   {746, 746, "DO"},   {750, 750, "MX"},   {754, 755, "CA"},
      {759, 759, "VE"},   {760, 769, "CH"},   {770, 770, "CO"},   {773, 773, "UY"},
      {775, 775, "PE"},   {777, 777, "BO"},   {779, 779, "AR"},   {780, 780, "CL"},
      {784, 784, "PY"},   {785, 785, "PE"},   {786, 786, "EC"},   {789, 790, "BR"},
      {800, 839, "IT"},   {840, 849, "ES"},   {850, 850, "CU"},   {858, 858, "SK"},
      {859, 859, "CZ"},   {860, 860, "YU"},   {865, 865, "MN"},   {867, 867, "KP"},
      {868, 869, "TR"},   {870, 879, "NL"},   {880, 880, "KR"},   {885, 885, "TH"},
      {888, 888, "SG"},   {890, 890, "IN"},   {893, 893, "VN"},   {896, 896, "PK"},
      {899, 899, "ID"},   {900, 919, "AT"},   {930, 939, "AU"},   {940, 949, "AZ"},
      {955, 955, "MY"},   {958, 958, "MO"}};
  // A single prefix is stored as one element, which is then both front and back of its range, so
  // the lookup needs no special case.
  for (const TEntry &e : kTable)
    addPrefixRange(e.first == e.last ? std::vector<int>{e.first} : std::vector<int>{e.first, e.last},
                   e.id);
}

} // namespace ruvqr::OneD
