/*
 * Reads and writes the tab-separated list that ties each image file to the texts a reader should
 * find in it. ParseManifest cuts the content into lines and picks a parser by the header: ParseOwn
 * for the seven-column form that FormatManifest writes, ParsePhotos for a three-column list of
 * photos. Both yield the same entry type, so callers need not know which form they read. Escaping
 * keeps tabs and line breaks inside a text from breaking up the rows.
 */
#include "Manifest.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace ruvqr::bench {

namespace {

// Compared as a whole line when reading, so changing a column name here makes manifests written
// earlier unreadable.
constexpr std::string_view kHeader = "file\tgroup\tformat\tlevel\tsize\texpected\tparams";

// Empty fields are kept, so positions stay fixed: "a\t\tb" gives three fields, and an empty line
// gives one empty field.
std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.emplace_back(line.substr(start));
      return fields;
    }
    fields.emplace_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// Returns -1 for anything that is no hex digit, which UnescapeText uses to recognise malformed
// escapes.
int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Several expected texts share one field, separated by an escaped form
// feed ("\x0c" never occurs in a generated text).
constexpr char kTextSeparator = '\f';

std::string JoinTexts(const std::vector<std::string> &texts) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0)
      joined += kTextSeparator;
    joined += texts[i];
  }
  return joined;
}

// An empty field means no expected text at all, as for symbol-free frames, and not one empty text.
std::vector<std::string> SplitTexts(const std::string &joined) {
  std::vector<std::string> texts;
  if (joined.empty())
    return texts;
  std::size_t start = 0;
  while (true) {
    const std::size_t sep = joined.find(kTextSeparator, start);
    // When no separator is left, npos serves as the length and substr takes the rest.
    texts.push_back(joined.substr(start, sep == std::string::npos ? sep : sep - start));
    if (sep == std::string::npos)
      return texts;
    start = sep + 1;
  }
}

// "boofcv-qr/shadows/image001.jpg" -> "boofcv-qr/shadows"; "quagga2/x.jpg" -> "quagga2".
std::string PhotoLevel(const std::string &path) {
  const std::size_t first = path.find('/');
  if (first == std::string::npos)
    return ".";
  const std::size_t second = path.find('/', first + 1);
  if (second == std::string::npos)
    return path.substr(0, first);
  return path.substr(0, second);
}

std::vector<TManifestEntry> ParseOwn(const std::vector<std::string> &lines) {
  std::vector<TManifestEntry> entries;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty())
      continue;
    const std::vector<std::string> f = SplitTabs(lines[i]);
    if (f.size() < 7)
      throw std::runtime_error("manifest line " + std::to_string(i + 1) + ": too few fields");
    TManifestEntry e;
    e.file = f[0];
    e.group = f[1];
    e.format = f[2];
    e.level = f[3];
    // A size that does not read as WIDTHxHEIGHT is not an error. Both numbers are reset, since
    // sscanf may already have stored the width.
    if (std::sscanf(f[4].c_str(), "%dx%d", &e.width, &e.height) != 2) {
      e.width = 0;
      e.height = 0;
    }
    // Unescaping has to come first: the separator is stored as the four characters \x0c and
    // becomes a form feed only here.
    e.expected = SplitTexts(UnescapeText(f[5]));
    e.params = f[6];
    entries.push_back(std::move(e));
  }
  return entries;
}

// A photo with several symbols has one row per symbol. Rows of the same path are merged into one
// entry, which takes its format, group and level from the first of them and collects the texts of
// all.
std::vector<TManifestEntry> ParsePhotos(const std::vector<std::string> &lines) {
  std::vector<TManifestEntry> entries;
  std::map<std::string, std::size_t> byPath;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty())
      continue;
    const std::vector<std::string> f = SplitTabs(lines[i]);
    if (f.size() < 3)
      throw std::runtime_error("manifest line " + std::to_string(i + 1) + ": too few fields");
    const std::string format = FormatOfSymbologyName(f[1]);
    const bool addOn = f[1].find('+') != std::string::npos;
    const std::string text = UnescapeText(f[2]);
    // The stored value is the index the new entry is about to get. For rows a, b, a the map holds
    // a = 0 and b = 1, and the third row finds a and adds its text to entry 0.
    auto [it, isNew] = byPath.emplace(f[0], entries.size());
    if (isNew) {
      TManifestEntry e;
      e.file = f[0];
      e.format = format.empty() ? f[1] : format;
      e.group = addOn ? "EAN_UPC_ADDON" : e.format;
      e.level = PhotoLevel(f[0]);
      entries.push_back(std::move(e));
    }
    // A row without text still creates its entry, it just adds nothing to expect.
    if (!text.empty())
      entries[it->second].expected.push_back(text);
  }
  return entries;
}

} // namespace

// The backslash itself is escaped too, otherwise a text holding a literal "\t" would come back as
// a tab.
std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Taken as unsigned so that bytes from 0x80 up, as in UTF-8, are not seen as negative and pass
    // through unchanged.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      if (u < 0x20 || u == 0x7F) {
        // Room for a backslash, an x, two hex digits and the closing zero.
        char buffer[5];
        std::snprintf(buffer, sizeof buffer, "\\x%02x", u);
        out += buffer;
      } else {
        out += c;
      }
    }
  }
  return out;
}

// Reverses EscapeText. A backslash that starts no known escape, or ends the text, is kept as it
// stands instead of being rejected.
std::string UnescapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[i + 1];
    if (next == '\\' || next == 't' || next == 'n' || next == 'r') {
      out += next == '\\' ? '\\' : next == 't' ? '\t' : next == 'n' ? '\n' : '\r';
      ++i;
    } else if (next == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 &&
               HexValue(text[i + 3]) >= 0) {
      // For \x0c this gives 0 * 16 + 12 = 12, the form feed. Skipping 3 here plus the loop's own
      // step passes all four characters.
      out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Only the expected texts are escaped; the other fields go out as they are and must hold no tab or
// line break.
std::string FormatManifest(const std::vector<TManifestEntry> &entries) {
  std::string out(kHeader);
  out += '\n';
  for (const TManifestEntry &e : entries) {
    out += e.file + '\t' + e.group + '\t' + e.format + '\t' + e.level + '\t' +
           std::to_string(e.width) + 'x' + std::to_string(e.height) + '\t' +
           EscapeText(JoinTexts(e.expected)) + '\t' + e.params + '\n';
  }
  return out;
}

void WriteManifest(const std::vector<TManifestEntry> &entries, const std::string &path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << FormatManifest(entries);
  file.close();
  if (!file)
    throw std::runtime_error("cannot write " + path);
}

// Blank lines stay in the list so that reported line numbers remain right; the parsers skip them.
// A final line break adds no extra line.
std::vector<TManifestEntry> ParseManifest(std::string_view content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos)
      end = content.size();
    std::string line(content.substr(start, end - start));
    // Content arrives in binary form, so a CRLF file still carries its carriage return, which
    // would spoil the header comparison and the last field.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  if (lines.empty())
    throw std::runtime_error("empty manifest");
  if (lines[0] == kHeader)
    return ParseOwn(lines);
  // Only the start has to match, so further columns may follow these three; ParsePhotos ignores
  // them.
  if (lines[0].rfind("path\tsymbology\texpected_text", 0) == 0)
    return ParsePhotos(lines);
  throw std::runtime_error("unknown manifest header: " + lines[0]);
}

std::vector<TManifestEntry> ReadManifest(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << file.rdbuf();
  return ParseManifest(content.str());
}

// Names with an add-on suffix map to their base format: "EAN-13+5" gives EAN_13. Unknown names
// give an empty string, and ParsePhotos then keeps the name as written.
std::string FormatOfSymbologyName(std::string_view name) {
  static const std::map<std::string, std::string, std::less<>> kNames{
      {"QR", "QR_CODE"},       {"DataMatrix", "DATA_MATRIX"},
      {"EAN-13", "EAN_13"},    {"EAN-13+2", "EAN_13"},
      {"EAN-13+5", "EAN_13"},  {"EAN-8", "EAN_8"},
      {"UPC-A", "UPC_A"},      {"UPC-A+2", "UPC_A"},
      {"UPC-A+5", "UPC_A"},    {"UPC-E", "UPC_E"},
      {"Code128", "CODE_128"}, {"Code39", "CODE_39"},
      {"Code93", "CODE_93"},   {"ITF", "ITF"}};
  const auto it = kNames.find(name);
  return it == kNames.end() ? std::string() : it->second;
}

} // namespace ruvqr::bench
