#pragma once
// Extended Channel Interpretations: the ECI assignment numbers that name a
// character set, and the encoding name each one is decoded with.

#include <cstdint>
#include <string>
#include <string_view>

namespace ruvqr {

class TCharacterSetECI;

class TECI {
public:
  explicit TECI(std::int32_t value) : FValue(value) {}
  virtual ~TECI() = default;

  std::int32_t value() const { return FValue; }

  // The character-set ECI of the value, or nullptr for values 900 .. 999999
  // (not character sets) and for values without one. A value below 0 or
  // above 999999 raises EArgumentException "Bad ECI value: <value>".
  static const TECI *getECIByValue(std::int32_t value);

private:
  std::int32_t FValue;
};

class TCharacterSetECI : public TECI {
public:
  TCharacterSetECI(std::int32_t value, std::string encodingName)
      : TECI(value), FEncodingName(std::move(encodingName)) {}

  // The name handed to the text conversion for this ECI.
  const std::string &encodingName() const { return FEncodingName; }

  // The ECI registered under the value, or nullptr (also for values outside
  // 0 .. 899). The object belongs to the shared table.
  static const TCharacterSetECI *getCharacterSetECIByValue(std::int32_t value);
  // The ECI registered under one of its names (case-insensitive), or
  // nullptr. When several rows carry a name, the last registered row wins.
  static const TCharacterSetECI *getCharacterSetECIByName(std::string_view name);

private:
  std::string FEncodingName;
};

} // namespace ruvqr
