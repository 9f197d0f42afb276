/*
 * Parses JSON text by recursive descent into TJsonValue trees and decodes base64, throwing
 * std::runtime_error on input it rejects. ParseJson runs a TParser over the text: Value looks at
 * the next character and hands over to the method for that kind, and arrays and objects call Value
 * again for their members. These methods share one read position, which each leaves just behind
 * what it consumed. The TJsonValue accessors check the stored kind before they return it, so a
 * test that expects the wrong kind gets an exception. DecodeBase64 stands apart from the parser.
 */
#include "JsonValue.h"

#include <cstdlib>
#include <stdexcept>

namespace ruvqr::clitest {

namespace {

// Holds a view and not a copy, so the text must outlive the parser. One parser serves one
// document, since the position is never set back.
class TParser {
public:
  explicit TParser(std::string_view text) : FText(text) {}

  TJsonValue Document() {
    TJsonValue value = Value();
    SkipSpace();
    // Value stops right after the first complete value, so input such as "1 2" is caught only
    // here.
    if (FPos != FText.size())
      Fail("trailing bytes");
    return value;
  }

private:
  [[noreturn]] void Fail(const std::string &what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(FPos));
  }
  void SkipSpace() {
    while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t' ||
                                   FText[FPos] == '\n' || FText[FPos] == '\r'))
      ++FPos;
  }
  // Skips white space first, so it serves only between tokens. Code inside strings and numbers
  // reads FText directly, or spaces there would be lost.
  char Peek() {
    SkipSpace();
    if (FPos >= FText.size())
      Fail("unexpected end");
    return FText[FPos];
  }
  void Expect(char c) {
    if (Peek() != c)
      Fail(std::string("expected '") + c + "'");
    ++FPos;
  }
  // Moves the position only on a match, so Value can try one word after another. Near the end
  // substr yields a shorter piece, which compares unequal.
  bool Literal(std::string_view word) {
    if (FText.substr(FPos, word.size()) != word)
      return false;
    FPos += word.size();
    return true;
  }

  TJsonValue Value() {
    const char c = Peek();
    if (c == '{')
      return {ObjectValue()};
    if (c == '[')
      return {ArrayValue()};
    if (c == '"')
      return {StringValue()};
    // Only the prefix is matched: in "trueX" the X is left for the caller, which fails on it as an
    // unexpected or trailing byte.
    if (Literal("true"))
      return {true};
    if (Literal("false"))
      return {false};
    if (Literal("null"))
      return {nullptr};
    // Any other character lands here too, so a stray letter is reported as "bad value" by
    // NumberValue.
    return {NumberValue()};
  }

  std::shared_ptr<TJsonObject> ObjectValue() {
    auto object = std::make_shared<TJsonObject>();
    Expect('{');
    if (Peek() == '}') {
      ++FPos;
      return object;
    }
    for (;;) {
      if (Peek() != '"')
        Fail("expected a key");
      std::string key = StringValue();
      Expect(':');
      // emplace leaves an existing entry alone and returns false in second, which turns a repeated
      // key into an error instead of a silent loss.
      if (!object->emplace(key, Value()).second)
        Fail("duplicate key " + key);
      // After a comma the loop insists on another key, so {"a":1,} fails at the closing brace.
      if (Peek() == ',') {
        ++FPos;
        continue;
      }
      Expect('}');
      return object;
    }
  }

  std::shared_ptr<TJsonArray> ArrayValue() {
    auto array = std::make_shared<TJsonArray>();
    Expect('[');
    if (Peek() == ']') {
      ++FPos;
      return array;
    }
    for (;;) {
      array->push_back(Value());
      // After a comma another Value must follow, so [1,] fails with "bad value" at the bracket.
      if (Peek() == ',') {
        ++FPos;
        continue;
      }
      Expect(']');
      return array;
    }
  }

  double NumberValue() {
    const std::size_t start = FPos;
    if (FPos < FText.size() && FText[FPos] == '-')
      ++FPos;
    // Consumes a run of digits and returns its length; zero tells the caller that a required part
    // is missing, as in "-", "1." or "1e".
    const auto digits = [&] {
      const std::size_t from = FPos;
      while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9')
        ++FPos;
      return FPos - from;
    };
    if (digits() == 0)
      Fail("bad value");
    if (FPos < FText.size() && FText[FPos] == '.') {
      ++FPos;
      if (digits() == 0)
        Fail("bad fraction");
    }
    if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
      ++FPos;
      if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-'))
        ++FPos;
      if (digits() == 0)
        Fail("bad exponent");
    }
    // strtod needs a terminated string, which a view into the text is not, hence the copy of just
    // the number's characters.
    return std::strtod(std::string(FText.substr(start, FPos - start)).c_str(), nullptr);
  }

  unsigned Hex4() {
    if (FPos + 4 > FText.size())
      Fail("short \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = FText[FPos++];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value |= static_cast<unsigned>(c - 'A' + 10);
      else
        Fail("bad hex digit");
    }
    return value;
  }

  // Picks the shortest UTF-8 form for the code point. For example 0x20AC takes the three-byte
  // branch and gives E2 82 AC. Surrogates must be combined or refused before the call, as
  // StringValue does.
  static void AppendUtf8(std::string &out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Copies one valid UTF-8 sequence starting at a lead byte >= 0x80.
  void Utf8Sequence(std::string &out) {
    const auto lead = static_cast<unsigned char>(FText[FPos]);
    int length = 0;
    unsigned cp = 0;
    // C0 and C1 could only start overlong forms, 80 to BF are continuation bytes, and F5 upwards
    // would lie beyond 0x10FFFF, so all of them fall through to the error.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
    } else {
      Fail("invalid UTF-8 lead byte");
    }
    if (FPos + length > FText.size())
      Fail("cut-off UTF-8 sequence");
    for (int k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(FText[FPos + k]);
      if ((b & 0xC0) != 0x80)
        Fail("invalid UTF-8 continuation");
      cp = (cp << 6) | (b & 0x3F);
    }
    // Lead and continuation bytes can look right and still encode a forbidden value: E0 80 AF
    // yields 0x2F, which is overlong, and ED A0 80 yields 0xD800, a surrogate.
    if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      Fail("invalid UTF-8 code point");
    out.append(FText.substr(FPos, static_cast<std::size_t>(length)));
    // The position moves only after all checks, so an error names the offset of the lead byte.
    FPos += static_cast<std::size_t>(length);
  }

  std::string StringValue() {
    Expect('"');
    std::string out;
    for (;;) {
      if (FPos >= FText.size())
        Fail("unterminated string");
      // Where char is signed, bytes from 0x80 up would be negative and be taken for control
      // characters below, hence the cast.
      const auto c = static_cast<unsigned char>(FText[FPos]);
      if (c == '"') {
        ++FPos;
        return out;
      }
      if (c < 0x20)
        Fail("raw control character in string");
      if (c >= 0x80) {
        Utf8Sequence(out);
        continue;
      }
      ++FPos;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (FPos >= FText.size())
        Fail("cut-off escape");
      const char e = FText[FPos++];
      switch (e) {
      case '"':
      case '\\':
      case '/':
        out += e;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        unsigned cp = Hex4();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (!Literal("\\u"))
            Fail("lone high surrogate");
          const unsigned low = Hex4();
          if (low < 0xDC00 || low > 0xDFFF)
            Fail("bad low surrogate");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          Fail("lone low surrogate");
        }
        AppendUtf8(out, cp);
        break;
      }
      default:
        Fail("bad escape");
      }
    }
  }

  std::string_view FText;
  // Never exceeds FText.size(), which substr relies on: it throws for a start beyond the end.
  std::size_t FPos = 0;
};

} // namespace

bool TJsonValue::Bool() const {
  if (!std::holds_alternative<bool>(Value))
    throw std::runtime_error("JSON value is not true or false");
  return std::get<bool>(Value);
}
double TJsonValue::Number() const {
  if (!IsNumber())
    throw std::runtime_error("JSON value is not a number");
  return std::get<double>(Value);
}
const std::string &TJsonValue::String() const {
  if (!IsString())
    throw std::runtime_error("JSON value is not a string");
  return std::get<std::string>(Value);
}
const TJsonArray &TJsonValue::Array() const {
  if (!IsArray())
    throw std::runtime_error("JSON value is not an array");
  // Dereferences without a null check; the parser always stores a pointer to a real array, even
  // for []. Copies of a value share that array.
  return *std::get<std::shared_ptr<TJsonArray>>(Value);
}
const TJsonObject &TJsonValue::Object() const {
  if (!IsObject())
    throw std::runtime_error("JSON value is not an object");
  return *std::get<std::shared_ptr<TJsonObject>>(Value);
}
const TJsonValue &TJsonValue::operator[](const std::string &key) const {
  const TJsonObject &object = Object();
  const auto it = object.find(key);
  if (it == object.end())
    throw std::runtime_error("JSON object has no key " + key);
  return it->second;
}
// Returns false for a value that is not an object, where operator[] throws. A key whose value is
// null counts as present.
bool TJsonValue::Has(const std::string &key) const {
  return IsObject() && Object().count(key) != 0;
}

TJsonValue ParseJson(std::string_view text) {
  return TParser(text).Document();
}

std::string DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0)
    throw std::runtime_error("base64 length is not a multiple of 4");
  const auto sextet = [](char c) -> int {
    if (c >= 'A' && c <= 'Z')
      return c - 'A';
    if (c >= 'a' && c <= 'z')
      return c - 'a' + 26;
    if (c >= '0' && c <= '9')
      return c - '0' + 52;
    if (c == '+')
      return 62;
    if (c == '/')
      return 63;
    throw std::runtime_error("bad base64 character");
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding is recognised only in the last group. An '=' anywhere else reaches sextet and
    // throws.
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    // Refuses an '=' followed by another character, as in "Zg=x"; a pad of 1 must come from the
    // final position.
    if (pad == 1 && text[i + 2] == '=')
      throw std::runtime_error("bad base64 padding");
    std::uint32_t group = 0;
    for (int k = 0; k < 4; ++k)
      group = (group << 6) | static_cast<std::uint32_t>(
                                 k >= 4 - pad ? 0 : sextet(text[i + static_cast<std::size_t>(k)]));
    // Four sextets make 24 bits, of which each pad drops one byte. "Zg==" has sextets 25 and 32,
    // so the top byte is (25 << 2) | (32 >> 4) = 102, the letter f.
    out += static_cast<char>((group >> 16) & 0xFF);
    if (pad < 2)
      out += static_cast<char>((group >> 8) & 0xFF);
    if (pad < 1)
      out += static_cast<char>(group & 0xFF);
  }
  return out;
}

} // namespace ruvqr::clitest
