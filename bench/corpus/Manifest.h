#pragma once
// The manifest of a frame corpus: which file holds which symbol, the text a
// reader must return and the level of difficulty. Tab-separated UTF-8 with
// one header line. Two layouts are read:
//  - the generator's own: file, group, format, level, size, expected, params;
//  - a photo collection's MANIFEST.tsv: path, symbology, expected_text, ...
//    (one row per symbol; rows of one photo are merged into one entry).
// Texts are escaped: \\ backslash, \t, \n, \r and \xHH for other control bytes.

#include <string>
#include <string_view>
#include <vector>

namespace ruvqr::bench {

struct TManifestEntry {
  std::string file;   // relative to the manifest's folder
  std::string group;  // table row: QR_CODE, ..., EAN_UPC_ADDON, NONE (no symbol)
  std::string format; // format the reader must report (engine names); NONE for no symbol
  std::string level;  // clean, camera, hard, none; for photos the folder
  int width = 0;      // 0 when the manifest does not say
  int height = 0;
  // Any of these texts is a correct read; empty for a frame without a symbol
  // (or a photo whose text nobody knows: then a read is counted, never judged).
  std::vector<std::string> expected;
  std::string params; // how the frame was made, "key=value key=value"

  bool operator==(const TManifestEntry &) const = default;
};

std::string EscapeText(std::string_view text);
// Undoes EscapeText; an unknown or cut escape is kept as it stands.
std::string UnescapeText(std::string_view text);

// The generator's layout. Throws std::runtime_error when the file cannot be written.
void WriteManifest(const std::vector<TManifestEntry> &entries, const std::string &path);
std::string FormatManifest(const std::vector<TManifestEntry> &entries);
// Either layout, told apart by the header. Throws std::runtime_error on an
// unreadable file, an unknown header or a row with too few fields.
std::vector<TManifestEntry> ReadManifest(const std::string &path);
std::vector<TManifestEntry> ParseManifest(std::string_view content);

// The engine's format name for a photo collection's symbology name
// ("EAN-13+5" -> EAN_13, "Code128" -> CODE_128); empty when unknown.
std::string FormatOfSymbologyName(std::string_view name);

} // namespace ruvqr::bench
