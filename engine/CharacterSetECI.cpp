/*
 * Maps ECI numbers and character set names to shared descriptor objects. The table is filled by
 * its constructor on the first lookup that reaches it, and later lookups only read it. Each row
 * creates one object, which is entered under its number and under every name in the row. Names are
 * upper-cased both when stored and when looked up, which makes the search case-insensitive.
 * Callers receive plain pointers to objects that the table owns, so they must not delete them.
 */
#include "CharacterSetECI.h"

#include "StringUtils.h"

#include "Exceptions.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace ruvqr {

namespace {

// The shared table, built once on first use and read-only afterwards.
class TECITable {
public:
  TECITable() {
    // Value, then its names; the first name is the encoding name.
    add(0, {"CP437"});
    add(1, {"ISO-8859-1", "ISO8859_1"});
    add(2, {"CP437"});
    add(3, {"ISO-8859-1", "ISO8859_1"});
    add(4, {"ISO-8859-2", "ISO8859_2"});
    add(5, {"ISO-8859-3", "ISO8859_3"});
    add(6, {"ISO-8859-4", "ISO8859_4"});
    add(7, {"ISO-8859-5", "ISO8859_5"});
    add(8, {"ISO-8859-6", "ISO8859_6"});
    add(9, {"ISO-8859-7", "ISO8859_7"});
    add(10, {"ISO-8859-8", "ISO8859_8"});
    add(11, {"ISO-8859-9", "ISO8859_9"});
    // The order of the rows matters for names. Looking up "ISO-8859-4" finds this row, value 12,
    // because it replaces the entry made by value 6, while "ISO8859_4" still finds value 6. Both
    // objects carry the same encoding name, so text conversion is not affected, but the value read
    // back from a name can differ from the one expected.
    add(12, {"ISO-8859-4", "ISO-8859-10", "ISO8859_10"});
    add(13, {"ISO-8859-11", "ISO8859_11"});
    add(15, {"ISO-8859-13", "ISO8859_13"});
    add(16, {"ISO-8859-1", "ISO-8859-14", "ISO8859_14"});
    add(17, {"ISO-8859-15", "ISO8859_15"});
    add(18, {"ISO-8859-3", "ISO-8859-16", "ISO8859_16"});
    add(20, {"SJIS", "Shift_JIS"});
    add(21, {"WINDOWS-1250", "CP1250"});
    add(22, {"WINDOWS-1251", "CP1251"});
    add(23, {"WINDOWS-1252", "CP1252"});
    add(24, {"WINDOWS-1256", "CP1256"});
    add(25, {"UTF-16BE", "UNICODEBIG"});
    add(26, {"UTF-8", "UTF8"});
    add(27, {"US-ASCII"});
    add(170, {"US-ASCII"});
    add(28, {"BIG5"});
    add(29, {"GB18030", "GB2312", "EUC_CN", "GBK"});
    add(30, {"EUC-KR", "EUC_KR"});
  }

  const TCharacterSetECI *byValue(std::int32_t value) const {
    const auto it = FByValue.find(value);
    return it == FByValue.end() ? nullptr : it->second;
  }
  const TCharacterSetECI *byName(std::string_view name) const {
    const auto it = FByName.find(TStringUtils::upperAscii(name));
    return it == FByName.end() ? nullptr : it->second;
  }

private:
  void add(std::int32_t value, std::initializer_list<const char *> names) {
    FList.push_back(std::make_unique<TCharacterSetECI>(value, *names.begin()));
    // The pointer stays valid while FList grows, because only the unique_ptr moves and the object
    // itself stays where it is.
    const TCharacterSetECI *eci = FList.back().get();
    FByValue.insert_or_assign(value, eci);
    // A later row that repeats a name replaces the earlier entry.
    for (const char *name : names) {
      FByName.insert_or_assign(TStringUtils::upperAscii(name), eci);
    }
  }

  std::vector<std::unique_ptr<TCharacterSetECI>> FList; // owns the objects
  std::map<std::int32_t, const TCharacterSetECI *> FByValue;
  std::map<std::string, const TCharacterSetECI *> FByName; // upper-cased keys
};

const TECITable &table() {
  // A local static is constructed once even when several threads make the first call together.
  static const TECITable instance;
  return instance;
}

} // namespace

const TECI *TECI::getECIByValue(std::int32_t value) {
  // The two limits act differently: 899 is looked up, 900 and 999999 give nullptr, and 1000000
  // raises the exception.
  if (value < 0 || value > 999999) {
    throw EArgumentException("Bad ECI value: " + std::to_string(value));
  }
  if (value >= 900) {
    return nullptr;
  }
  return TCharacterSetECI::getCharacterSetECIByValue(value);
}

const TCharacterSetECI *TCharacterSetECI::getCharacterSetECIByValue(std::int32_t value) {
  if (value < 0 || value >= 900) {
    return nullptr;
  }
  return table().byValue(value);
}

const TCharacterSetECI *TCharacterSetECI::getCharacterSetECIByName(std::string_view name) {
  return table().byName(name);
}

} // namespace ruvqr
