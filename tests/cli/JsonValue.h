#pragma once
// A strict little JSON reader for checking ruvqr-scan's JSON Lines: parses one
// document, rejects trailing bytes, control characters inside strings, bad
// escapes and bytes that are not valid UTF-8 (throws std::runtime_error).

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ruvqr::clitest {

struct TJsonValue;
using TJsonArray = std::vector<TJsonValue>;
using TJsonObject = std::map<std::string, TJsonValue>;

struct TJsonValue {
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<TJsonArray>,
               std::shared_ptr<TJsonObject>>
      Value;

  bool IsNull() const { return std::holds_alternative<std::nullptr_t>(Value); }
  bool IsNumber() const { return std::holds_alternative<double>(Value); }
  bool IsString() const { return std::holds_alternative<std::string>(Value); }
  bool IsArray() const { return std::holds_alternative<std::shared_ptr<TJsonArray>>(Value); }
  bool IsObject() const { return std::holds_alternative<std::shared_ptr<TJsonObject>>(Value); }
  // These throw std::runtime_error for a value of another kind or a missing key.
  bool Bool() const;
  double Number() const;
  const std::string &String() const;
  const TJsonArray &Array() const;
  const TJsonObject &Object() const;
  const TJsonValue &operator[](const std::string &key) const;
  bool Has(const std::string &key) const;
};

TJsonValue ParseJson(std::string_view text);

// Decodes standard base64 with padding; throws on malformed input.
std::string DecodeBase64(std::string_view text);

} // namespace ruvqr::clitest
