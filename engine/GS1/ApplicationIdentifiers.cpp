/*
 * Holds the table of GS1 application identifiers and answers which one a piece of data begins
 * with. The rows are compact strings; on first use table() expands them through makeEntry, which
 * splits the lists with splitOn and reads each format component with parseComponent. A family row
 * becomes one entry per final digit. The finished map is built once and not changed afterwards, so
 * FindApplicationIdentifier can hand out pointers into it. Lists of required and excluded AIs are
 * only stored here, and may hold family patterns that MatchesAiPattern can compare with a concrete
 * AI.
 */
#include "GS1/ApplicationIdentifiers.h"

#include <algorithm>
#include <array>
#include <map>

namespace ruvqr::GS1 {

namespace {

// The AIs, written the way the GS1 General Specifications (section 3, the AI
// definitions, and section 4.13, invalid pairs and mandatory associations)
// and the GS1 Barcode Syntax Dictionary state them:
// - format: components separated by spaces, each a character set (N digits,
//   X set 82, Y set 39, Z set 64), a length ("14" fixed, "..20" up to 20)
//   and an optional check after a comma; [brackets] mark an optional
//   component;
// - required: groups separated by spaces, each a comma-separated list of
//   alternatives of which one must be present;
// - excludes: AIs that must not appear with this one.
// A pattern ending in "n" is a family: "310n" with n from 0 to `lastDigit`.
// Coverage: every AI of the General Specifications 2021-2023 except the
// coupon and composite-only ones (8110 and 8112 are kept as plain text),
// AI (03) and the 433n temperature AIs. The association rules are the ones
// whose content is settled: keys that exclude each other, serial and batch
// numbers that need a GTIN, qualifiers that need their key. Country and
// currency codes are checked for form (three digits), not against ISO 3166
// or ISO 4217.
struct TRawEntry {
  // Must not be empty, since table() reads its last character to tell a family from a single AI.
  std::string_view pattern;
  // Inclusive: 5 in the row of 310n yields 3100 to 3105. Rows without a trailing "n" carry 0,
  // which is not read.
  int lastDigit;
  std::string_view title;
  // Must name at least a character set and a length for each component, with no space inside a
  // component, because spaces split the list.
  std::string_view format;
  // Spaces mean "and", commas mean "or": "01 21" in the row of 250 needs both AIs, while "01,8006"
  // in the row of 21 is met by either.
  std::string_view required;
  // A pair need not be listed on both sides: 01 excludes 37, yet the row of 37 excludes nothing.
  // Looking at the list of only one AI of a pair can therefore miss the conflict.
  std::string_view excludes;
};

// One comma-separated group, so any one of these AIs meets the requirement.
constexpr std::string_view TRADE_KEY = "01,02,8006,8026";

// The array's size is deduced, so a row can be added without changing a count. The order of rows
// does not affect lookups, because table() puts them into a sorted map.
constexpr std::array RAW_TABLE{
    TRawEntry{"00", 0, "SSCC", "N18,csum", "", ""},
    TRawEntry{"01", 0, "GTIN", "N14,csum", "", "02,37,8006"},
    TRawEntry{"02", 0, "CONTENT", "N14,csum", "00,37", "01,8006"},
    TRawEntry{"10", 0, "BATCH/LOT", "X..20", TRADE_KEY, ""},
    TRawEntry{"11", 0, "PROD DATE", "N6,yymmd0", "", ""},
    TRawEntry{"12", 0, "DUE DATE", "N6,yymmd0", "", ""},
    TRawEntry{"13", 0, "PACK DATE", "N6,yymmd0", "", ""},
    TRawEntry{"15", 0, "BEST BEFORE or BEST BY", "N6,yymmd0", "", ""},
    TRawEntry{"16", 0, "SELL BY", "N6,yymmd0", "", ""},
    TRawEntry{"17", 0, "USE BY OR EXPIRY", "N6,yymmd0", "", ""},
    TRawEntry{"20", 0, "VARIANT", "N2", "", ""},
    TRawEntry{"21", 0, "SERIAL", "X..20", "01,8006", ""},
    TRawEntry{"22", 0, "CPV", "X..20", "01", ""},
    TRawEntry{"235", 0, "TPX", "X..28", "01", ""},
    TRawEntry{"240", 0, "ADDITIONAL ID", "X..30", "", ""},
    TRawEntry{"241", 0, "CUST. PART No.", "X..30", "", ""},
    TRawEntry{"242", 0, "MTO VARIANT", "N..6", "", ""},
    TRawEntry{"243", 0, "PCN", "X..20", "", ""},
    TRawEntry{"250", 0, "SECONDARY SERIAL", "X..30", "01 21", ""},
    TRawEntry{"251", 0, "REF. TO SOURCE", "X..30", "01", ""},
    TRawEntry{"253", 0, "GDTI", "N13,csum [X..17]", "", ""},
    TRawEntry{"254", 0, "GLN EXTENSION COMPONENT", "X..20", "414", ""},
    TRawEntry{"255", 0, "GCN", "N13,csum [N..12]", "", ""},
    TRawEntry{"30", 0, "VAR. COUNT", "N..8", "", ""},
    TRawEntry{"310n", 5, "NET WEIGHT (kg)", "N6", "", ""},
    TRawEntry{"311n", 5, "LENGTH (m)", "N6", "", ""},
    TRawEntry{"312n", 5, "WIDTH (m)", "N6", "", ""},
    TRawEntry{"313n", 5, "HEIGHT (m)", "N6", "", ""},
    TRawEntry{"314n", 5, "AREA (m2)", "N6", "", ""},
    TRawEntry{"315n", 5, "NET VOLUME (l)", "N6", "", ""},
    TRawEntry{"316n", 5, "NET VOLUME (m3)", "N6", "", ""},
    TRawEntry{"320n", 5, "NET WEIGHT (lb)", "N6", "", ""},
    TRawEntry{"321n", 5, "LENGTH (in)", "N6", "", ""},
    TRawEntry{"322n", 5, "LENGTH (ft)", "N6", "", ""},
    TRawEntry{"323n", 5, "LENGTH (yd)", "N6", "", ""},
    TRawEntry{"324n", 5, "WIDTH (in)", "N6", "", ""},
    TRawEntry{"325n", 5, "WIDTH (ft)", "N6", "", ""},
    TRawEntry{"326n", 5, "WIDTH (yd)", "N6", "", ""},
    TRawEntry{"327n", 5, "HEIGHT (in)", "N6", "", ""},
    TRawEntry{"328n", 5, "HEIGHT (ft)", "N6", "", ""},
    TRawEntry{"329n", 5, "HEIGHT (yd)", "N6", "", ""},
    TRawEntry{"330n", 5, "GROSS WEIGHT (kg)", "N6", "", ""},
    TRawEntry{"331n", 5, "LENGTH (m), log", "N6", "", ""},
    TRawEntry{"332n", 5, "WIDTH (m), log", "N6", "", ""},
    TRawEntry{"333n", 5, "HEIGHT (m), log", "N6", "", ""},
    TRawEntry{"334n", 5, "AREA (m2), log", "N6", "", ""},
    TRawEntry{"335n", 5, "VOLUME (l), log", "N6", "", ""},
    TRawEntry{"336n", 5, "VOLUME (m3), log", "N6", "", ""},
    TRawEntry{"337n", 5, "KG PER m2", "N6", "", ""},
    TRawEntry{"340n", 5, "GROSS WEIGHT (lb)", "N6", "", ""},
    TRawEntry{"341n", 5, "LENGTH (in), log", "N6", "", ""},
    TRawEntry{"342n", 5, "LENGTH (ft), log", "N6", "", ""},
    TRawEntry{"343n", 5, "LENGTH (yd), log", "N6", "", ""},
    TRawEntry{"344n", 5, "WIDTH (in), log", "N6", "", ""},
    TRawEntry{"345n", 5, "WIDTH (ft), log", "N6", "", ""},
    TRawEntry{"346n", 5, "WIDTH (yd), log", "N6", "", ""},
    TRawEntry{"347n", 5, "HEIGHT (in), log", "N6", "", ""},
    TRawEntry{"348n", 5, "HEIGHT (ft), log", "N6", "", ""},
    TRawEntry{"349n", 5, "HEIGHT (yd), log", "N6", "", ""},
    TRawEntry{"350n", 5, "AREA (in2)", "N6", "", ""},
    TRawEntry{"351n", 5, "AREA (ft2)", "N6", "", ""},
    TRawEntry{"352n", 5, "AREA (yd2)", "N6", "", ""},
    TRawEntry{"353n", 5, "AREA (in2), log", "N6", "", ""},
    TRawEntry{"354n", 5, "AREA (ft2), log", "N6", "", ""},
    TRawEntry{"355n", 5, "AREA (yd2), log", "N6", "", ""},
    TRawEntry{"356n", 5, "NET WEIGHT (troy oz)", "N6", "", ""},
    TRawEntry{"357n", 5, "NET VOLUME (oz)", "N6", "", ""},
    TRawEntry{"360n", 5, "NET VOLUME (qt)", "N6", "", ""},
    TRawEntry{"361n", 5, "NET VOLUME (gal.)", "N6", "", ""},
    TRawEntry{"362n", 5, "VOLUME (qt), log", "N6", "", ""},
    TRawEntry{"363n", 5, "VOLUME (gal.), log", "N6", "", ""},
    TRawEntry{"364n", 5, "VOLUME (in3)", "N6", "", ""},
    TRawEntry{"365n", 5, "VOLUME (ft3)", "N6", "", ""},
    TRawEntry{"366n", 5, "VOLUME (yd3)", "N6", "", ""},
    TRawEntry{"367n", 5, "VOLUME (in3), log", "N6", "", ""},
    TRawEntry{"368n", 5, "VOLUME (ft3), log", "N6", "", ""},
    TRawEntry{"369n", 5, "VOLUME (yd3), log", "N6", "", ""},
    TRawEntry{"37", 0, "COUNT", "N..8", "02,8026", ""},
    TRawEntry{"390n", 9, "AMOUNT", "N..15", "", "391n"},
    TRawEntry{"391n", 9, "AMOUNT", "N3 N..15", "", "390n"},
    TRawEntry{"392n", 9, "PRICE", "N..15", "01", "393n"},
    TRawEntry{"393n", 9, "PRICE", "N3 N..15", "01", "392n"},
    TRawEntry{"394n", 3, "PRCNT OFF", "N4", "", ""},
    TRawEntry{"395n", 5, "PRICE/UoM", "N6", "", ""},
    TRawEntry{"400", 0, "ORDER NUMBER", "X..30", "", ""},
    TRawEntry{"401", 0, "GINC", "X..30", "", ""},
    TRawEntry{"402", 0, "GSIN", "N17,csum", "", ""},
    TRawEntry{"403", 0, "ROUTE", "X..30", "", ""},
    TRawEntry{"410", 0, "SHIP TO LOC", "N13,csum", "", ""},
    TRawEntry{"411", 0, "BILL TO", "N13,csum", "", ""},
    TRawEntry{"412", 0, "PURCHASE FROM", "N13,csum", "", ""},
    TRawEntry{"413", 0, "SHIP FOR LOC", "N13,csum", "", ""},
    TRawEntry{"414", 0, "LOC No.", "N13,csum", "", ""},
    TRawEntry{"415", 0, "PAY TO", "N13,csum", "", ""},
    TRawEntry{"416", 0, "PROD/SERV LOC", "N13,csum", "", ""},
    TRawEntry{"417", 0, "PARTY", "N13,csum", "", ""},
    TRawEntry{"420", 0, "SHIP TO POST", "X..20", "", "421"},
    TRawEntry{"421", 0, "SHIP TO POST", "N3 X..9", "", "420"},
    TRawEntry{"422", 0, "ORIGIN", "N3", "", ""},
    TRawEntry{"423", 0, "COUNTRY - INITIAL PROCESS.", "N3 [N..12]", "", ""},
    TRawEntry{"424", 0, "COUNTRY - PROCESS.", "N3", "", ""},
    TRawEntry{"425", 0, "COUNTRY - DISASSEMBLY", "N3 [N..12]", "", ""},
    TRawEntry{"426", 0, "COUNTRY - FULL PROCESS", "N3", "", ""},
    TRawEntry{"427", 0, "ORIGIN SUBDIVISION", "X..3", "422", ""},
    TRawEntry{"4300", 0, "SHIP TO COMP", "X..35", "", ""},
    TRawEntry{"4301", 0, "SHIP TO NAME", "X..35", "", ""},
    TRawEntry{"4302", 0, "SHIP TO ADD1", "X..70", "", ""},
    TRawEntry{"4303", 0, "SHIP TO ADD2", "X..70", "", ""},
    TRawEntry{"4304", 0, "SHIP TO SUB", "X..70", "", ""},
    TRawEntry{"4305", 0, "SHIP TO LOC", "X..70", "", ""},
    TRawEntry{"4306", 0, "SHIP TO REG", "X..70", "", ""},
    TRawEntry{"4307", 0, "SHIP TO COUNTRY", "X2", "", ""},
    TRawEntry{"4308", 0, "SHIP TO PHONE", "X..30", "", ""},
    TRawEntry{"4309", 0, "SHIP TO GEO", "N20", "", ""},
    TRawEntry{"4310", 0, "RTN TO COMP", "X..35", "", ""},
    TRawEntry{"4311", 0, "RTN TO NAME", "X..35", "", ""},
    TRawEntry{"4312", 0, "RTN TO ADD1", "X..70", "", ""},
    TRawEntry{"4313", 0, "RTN TO ADD2", "X..70", "", ""},
    TRawEntry{"4314", 0, "RTN TO SUB", "X..70", "", ""},
    TRawEntry{"4315", 0, "RTN TO LOC", "X..70", "", ""},
    TRawEntry{"4316", 0, "RTN TO REG", "X..70", "", ""},
    TRawEntry{"4317", 0, "RTN TO COUNTRY", "X2", "", ""},
    TRawEntry{"4318", 0, "RTN TO POST", "X..20", "", ""},
    TRawEntry{"4319", 0, "RTN TO PHONE", "X..30", "", ""},
    TRawEntry{"4320", 0, "SRV DESCRIPTION", "X..35", "", ""},
    TRawEntry{"4321", 0, "DANGEROUS GOODS", "N1", "", ""},
    TRawEntry{"4322", 0, "AUTH LEAVE", "N1", "", ""},
    TRawEntry{"4323", 0, "SIG REQUIRED", "N1", "", ""},
    TRawEntry{"4324", 0, "NBEF DEL DT", "N10,yymmddhhmm", "", ""},
    TRawEntry{"4325", 0, "NAFT DEL DT", "N10,yymmddhhmm", "", ""},
    TRawEntry{"4326", 0, "REL DATE", "N6,yymmdd", "", ""},
    TRawEntry{"7001", 0, "NSN", "N13", "", ""},
    TRawEntry{"7002", 0, "MEAT CUT", "X..30", "", ""},
    TRawEntry{"7003", 0, "EXPIRY TIME", "N10,yymmddhhmm", "", ""},
    TRawEntry{"7004", 0, "ACTIVE POTENCY", "N..4", "", ""},
    TRawEntry{"7005", 0, "CATCH AREA", "X..12", "", ""},
    TRawEntry{"7006", 0, "FIRST FREEZE DATE", "N6,yymmdd", "", ""},
    TRawEntry{"7007", 0, "HARVEST DATE", "N6,yymmdd [N6,yymmdd]", "", ""},
    TRawEntry{"7008", 0, "AQUATIC SPECIES", "X..3", "", ""},
    TRawEntry{"7009", 0, "FISHING GEAR TYPE", "X..10", "", ""},
    TRawEntry{"7010", 0, "PROD METHOD", "X..2", "", ""},
    TRawEntry{"7011", 0, "TEST BY DATE", "N6,yymmdd [N4,hhmm]", "", ""},
    TRawEntry{"7020", 0, "REFURB LOT", "X..20", "", ""},
    TRawEntry{"7021", 0, "FUNC STAT", "X..20", "", ""},
    TRawEntry{"7022", 0, "REV STAT", "X..20", "7021", ""},
    TRawEntry{"7023", 0, "GIAI - ASSEMBLY", "X..30", "", ""},
    TRawEntry{"703n", 9, "PROCESSOR #", "N3 X..27", "", ""},
    TRawEntry{"7040", 0, "UIC+EXT", "N1 X1 X1 X1", "", ""},
    TRawEntry{"710", 0, "NHRN PZN", "X..20", "", ""},
    TRawEntry{"711", 0, "NHRN CIP", "X..20", "", ""},
    TRawEntry{"712", 0, "NHRN CN", "X..20", "", ""},
    TRawEntry{"713", 0, "NHRN DRN", "X..20", "", ""},
    TRawEntry{"714", 0, "NHRN AIM", "X..20", "", ""},
    TRawEntry{"723n", 9, "CERT #", "X2 X..28", "", ""},
    TRawEntry{"7240", 0, "PROTOCOL", "X..20", "", ""},
    TRawEntry{"8001", 0, "DIMENSIONS", "N14", "", ""},
    TRawEntry{"8002", 0, "CMT No.", "X..20", "", ""},
    TRawEntry{"8003", 0, "GRAI", "N1 N13,csum [X..16]", "", ""},
    TRawEntry{"8004", 0, "GIAI", "X..30", "", ""},
    TRawEntry{"8005", 0, "PRICE PER UNIT", "N6", "", ""},
    TRawEntry{"8006", 0, "ITIP", "N14,csum N2 N2", "", "01,02,37"},
    TRawEntry{"8007", 0, "IBAN", "X..34", "", ""},
    TRawEntry{"8008", 0, "PROD TIME", "N8,yymmddhh [N..4,mmss]", "", ""},
    TRawEntry{"8009", 0, "OPTSEN", "X..50", "", ""},
    TRawEntry{"8010", 0, "CPID", "Y..30", "", ""},
    TRawEntry{"8011", 0, "CPID SERIAL", "N..12", "8010", ""},
    TRawEntry{"8012", 0, "VERSION", "X..20", "", ""},
    TRawEntry{"8013", 0, "GMN", "X..25", "", ""},
    TRawEntry{"8017", 0, "GSRN - PROVIDER", "N18,csum", "", "8018"},
    TRawEntry{"8018", 0, "GSRN - RECIPIENT", "N18,csum", "", "8017"},
    TRawEntry{"8019", 0, "SRIN", "N..10", "8017,8018", ""},
    TRawEntry{"8020", 0, "REF No.", "X..25", "", ""},
    TRawEntry{"8026", 0, "ITIP CONTENT", "N14,csum N2 N2", "", "02,8006"},
    TRawEntry{"8030", 0, "DIGSIG", "Z..90", "", ""},
    TRawEntry{"8110", 0, "COUPON", "X..70", "", ""},
    TRawEntry{"8111", 0, "POINTS", "N4", "", ""},
    TRawEntry{"8112", 0, "COUPON", "X..70", "", ""},
    TRawEntry{"8200", 0, "PRODUCT URL", "X..70", "", ""},
    TRawEntry{"90", 0, "INTERNAL", "X..30", "", ""},
    TRawEntry{"91", 0, "INTERNAL", "X..90", "", ""},
    TRawEntry{"92", 0, "INTERNAL", "X..90", "", ""},
    TRawEntry{"93", 0, "INTERNAL", "X..90", "", ""},
    TRawEntry{"94", 0, "INTERNAL", "X..90", "", ""},
    TRawEntry{"95", 0, "INTERNAL", "X..90", "", ""},
    TRawEntry{"96", 0, "INTERNAL", "X..90", "", ""},
    TRawEntry{"97", 0, "INTERNAL", "X..90", "", ""},
    TRawEntry{"98", 0, "INTERNAL", "X..90", "", ""},
    TRawEntry{"99", 0, "INTERNAL", "X..90", "", ""},
};

// The first two digits of the AIs whose data has a predefined length: no
// separator follows them, even when another AI comes next.
constexpr std::array<std::string_view, 22> PREDEFINED_LENGTH_PREFIXES{
    "00", "01", "02", "03", "04", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "31", "32", "33", "34", "35", "36", "41"};

// Empty pieces are dropped, so an empty text gives an empty list. That is how a row with no
// requirements or exclusions ends up with no groups at all, and why parseComponent is not handed
// an empty string.
std::vector<std::string> splitOn(std::string_view text, char separator) {
  std::vector<std::string> parts;
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    if (end != 0)
      parts.emplace_back(text.substr(0, end));
    // The last piece has no separator after it. Without this exit, npos + 1 would wrap to 0,
    // nothing would be removed and the loop would not end.
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return parts;
}

// An unknown name gives TCheck::None and no error, so a misspelt check in the table goes unnoticed
// and leaves the component without one. A new check name has to be added to this map as well as to
// the row.
TCheck checkNamed(std::string_view name) {
  static const std::map<std::string_view, TCheck> CHECKS{
      {"csum", TCheck::CheckDigit},           {"yymmdd", TCheck::Date},
      {"yymmd0", TCheck::DateDay00},          {"yymmddhh", TCheck::DateHour},
      {"yymmddhhmm", TCheck::DateTime},       {"yyyymmdd", TCheck::LongDate},
      {"yyyymmddhhmm", TCheck::LongDateTime}, {"hhmm", TCheck::Time},
      {"mmss", TCheck::MinuteSecond}};
  const auto found = CHECKS.find(name);
  return found == CHECKS.end() ? TCheck::None : found->second;
}

// "N14,csum", "[X..17]" and the like.
TComponent parseComponent(std::string_view text) {
  // Traced for "N14,csum": the comma splits off the check digit rule, "N" selects digits, and "14"
  // without dots sets both lengths to 14. For "[X..17]" the brackets make it optional, "X" selects
  // set 82, and the lengths become 1 to 17.
  TComponent component;
  if (text.front() == '[') {
    component.optional = true;
    // Drops both brackets at once: "[N..12]" has 7 characters, and the 5 from index 1 are "N..12".
    // This has to come first, as the set letter is expected at the front from here on.
    text = text.substr(1, text.size() - 2);
  }
  const std::size_t comma = text.find(',');
  if (comma != std::string_view::npos) {
    // The check is cut off before the length is read, so that only the set letter and the length
    // remain in text.
    component.check = checkNamed(text.substr(comma + 1));
    text = text.substr(0, comma);
  }
  switch (text.front()) {
  case 'X':
    component.set = TCharacterSet::Cset82;
    break;
  case 'Y':
    component.set = TCharacterSet::Cset39;
    break;
  case 'Z':
    component.set = TCharacterSet::Cset64;
    break;
  // "N" arrives here, and so would any letter not listed above.
  default:
    component.set = TCharacterSet::Numeric;
    break;
  }
  text.remove_prefix(1);
  const bool variable = text.substr(0, 2) == "..";
  if (variable)
    text.remove_prefix(2);
  // std::stoi throws when no number is left, so a malformed row shows up as an exception on the
  // first lookup, when the table is built.
  const int length = std::stoi(std::string(text));
  component.maxLength = length;
  // A variable component needs at least one character when it is present; whether it may be
  // missing altogether is said by the optional flag, not by a minimum of 0.
  component.minLength = variable ? 1 : length;
  return component;
}

// Takes the concrete AI, with the family's "n" already replaced by a digit, since the prefix and
// the decimal places are both read from it.
TApplicationIdentifier makeEntry(const TRawEntry &raw, std::string ai, bool decimalFamily) {
  TApplicationIdentifier entry;
  entry.title = raw.title;
  for (const auto &part : splitOn(raw.format, ' '))
    entry.components.push_back(parseComponent(part));
  // A view into ai, so it is valid only until ai is moved into the entry at the end.
  const std::string_view prefix = std::string_view(ai).substr(0, 2);
  // The first two digits decide, whatever the AI's full length: 3102 starts with 31, which is
  // listed, while 3902 starts with 39, which is not, so its data needs a separator when another AI
  // follows.
  entry.predefinedLength =
      std::find(PREDEFINED_LENGTH_PREFIXES.begin(), PREDEFINED_LENGTH_PREFIXES.end(), prefix) !=
      PREDEFINED_LENGTH_PREFIXES.end();
  // The final digit is the number of decimal places: 3102 gives 2. Other entries keep the field's
  // default.
  if (decimalFamily)
    entry.decimals = ai.back() - '0';
  // Builds a list of lists: the outer groups must all be met, each by one of its members. "01 21"
  // becomes two groups of one, "01,8006" one group of two.
  for (const auto &group : splitOn(raw.required, ' '))
    entry.required.push_back(splitOn(group, ','));
  // Families stay unexpanded here, such as "391n" in the row of 390n, so these strings cannot
  // simply be compared for equality with a concrete AI.
  entry.excludes = splitOn(raw.excludes, ',');
  // Moved last, because the prefix view and the decimal digit above still read ai.
  entry.ai = std::move(ai);
  return entry;
}

using TTable = std::map<std::string, TApplicationIdentifier, std::less<>>;

// The static local is initialised on the first call, and the language guarantees that this happens
// once even when several threads arrive together. Later calls return the same constant map, so
// pointers to its entries stay valid while the program runs.
const TTable &table() {
  static const TTable TABLE = [] {
    TTable built;
    for (const TRawEntry &raw : RAW_TABLE) {
      if (raw.pattern.back() != 'n') {
        std::string ai(raw.pattern);
        // Were two rows to give the same AI, emplace would keep the earlier one and silently
        // ignore the later.
        built.emplace(ai, makeEntry(raw, ai, false));
        continue;
      }
      // Measures, amounts and prices carry their decimal places in the
      // last digit; 703s and 723s number processors and certificates.
      const bool decimalFamily = raw.pattern[0] == '3';
      // Both ends are included: 394n with a last digit of 3 gives the four AIs 3940 to 3943, and
      // 3944 stays unknown.
      for (int digit = 0; digit <= raw.lastDigit; ++digit) {
        std::string ai(raw.pattern.substr(0, raw.pattern.size() - 1));
        ai += static_cast<char>('0' + digit);
        built.emplace(ai, makeEntry(raw, ai, decimalFamily));
      }
    }
    return built;
  }();
  return TABLE;
}

} // namespace

// Optional components count as absent. For 8003, "N1 N13,csum [X..16]", the minimum is 1 + 13 =
// 14.
int TApplicationIdentifier::minDataLength() const {
  int length = 0;
  for (const auto &component : components)
    if (!component.optional)
      length += component.minLength;
  return length;
}

// Counts optional components at full length: 1 + 13 + 16 = 30 for 8003. A length between the two
// bounds is not always possible, though: 7007 takes 6 or 12 digits, and 8 lies between them but
// fits neither form.
int TApplicationIdentifier::maxDataLength() const {
  int length = 0;
  for (const auto &component : components)
    length += component.maxLength;
  return length;
}

// The text may run on past the AI; only its first four characters at most are looked at. The
// returned pointer belongs to the table and must not be freed.
const TApplicationIdentifier *FindApplicationIdentifier(std::string_view digits) {
  const TTable &entries = table();
  // Tries the shortest length first. This is unambiguous because no AI in the table is the
  // beginning of a longer one, a rule that new rows have to keep. For "3102000123", "31" and "310"
  // are not found and "3102" is. A text of fewer than two characters skips the loop and gives
  // nullptr.
  for (std::size_t length = 2; length <= 4 && length <= digits.size(); ++length) {
    // The map's transparent comparison, std::less<>, lets a string_view be looked up without
    // building a std::string for each try.
    const auto found = entries.find(digits.substr(0, length));
    if (found != entries.end())
      return &found->second;
  }
  return nullptr;
}

// The final character of ai is not looked at for a family: "3912" matches "391n" because the sizes
// agree and both start with "391". Whether the digit lies within the family's range is not checked
// here.
bool MatchesAiPattern(std::string_view ai, std::string_view pattern) {
  // The empty test must come first, since back() on an empty view is undefined. Comparing the
  // sizes before the substr calls also ensures that ai is not empty when 1 is subtracted from its
  // size.
  if (!pattern.empty() && pattern.back() == 'n')
    return ai.size() == pattern.size() &&
           ai.substr(0, ai.size() - 1) == pattern.substr(0, pattern.size() - 1);
  return ai == pattern;
}

} // namespace ruvqr::GS1
