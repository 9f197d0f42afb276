#pragma once
// The command line of ruvqr-scan: what it asks for, how it is parsed, and the
// engine hints it turns into.

#include "BarcodeFormat.h"
#include "DecodeHintType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ruvqr::cli {

enum class TOutputMode { Text, Raw, Json };

struct TScanOptions {
  std::vector<TBarcodeFormat> Formats; // empty: every format
  bool TryHarder = true;
  bool NoRotate = false;
  bool Pure = false;
  bool Invert = false;
  std::optional<std::string> Charset;
  bool Gs1 = false;
  bool Code39Check = false;
  bool Code39Extended = false;
  std::optional<std::vector<std::int32_t>> ItfLengths;
  std::optional<std::vector<std::int32_t>> EanExtensions;
  bool CropCenter = false;
  TOutputMode Output = TOutputMode::Text;
  bool Quiet = false;
  bool Gs1Hri = false; // GS1 data printed as "(01)...(10)..." in the text forms
  unsigned Jobs = 0; // 0: one per processor core
  std::vector<std::string> Files;
};

struct TParsedCommandLine {
  enum class TAction { Scan, Help, Version, UsageError };
  TAction Action = TAction::Scan;
  TScanOptions Options;
  std::string Error; // for UsageError: what was wrong, one line
};

// Parses the arguments after the program name. Options and files may be
// mixed; "--" ends the options; "-" is a file (standard input). Options with
// a value take it as the next argument or after "=" ("--formats=QR_CODE",
// "-j4" and "-j 4" all work).
TParsedCommandLine ParseCommandLine(const std::vector<std::string> &args);

// The formats --formats accepts, in the order the usage text lists them.
const std::vector<TBarcodeFormat> &SelectableFormats();

// The full --help text.
std::string UsageText();

// A fresh hint dictionary for one scan (a scan manager takes its dictionary
// over, so every scan gets its own).
std::unique_ptr<TDecodeHints> BuildHints(const TScanOptions &options);

} // namespace ruvqr::cli
