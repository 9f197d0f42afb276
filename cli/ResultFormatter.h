#pragma once
// Turns the outcome of one file into the lines ruvqr-scan prints: the text
// forms (FORMAT:TEXT, raw text) and JSON Lines.

#include "FileScanner.h"
#include "ResultMetadataType.h"
#include "ScanOptions.h"

#include <string>

namespace ruvqr::cli {

// "ORIENTATION", "BYTE_SEGMENTS", ...
std::string ResultMetadataTypeName(TResultMetadataType type);

// What one file prints on standard output (each line ended by '\n'; empty
// when nothing) and, unless quiet, on standard error.
struct TFileReport {
  std::string Out;
  std::string Err;
};

// `file` is the name as given on the command line. With `gs1Hri` the text
// and raw forms print GS1 data in its human-readable form
// "(01)09521234543213(10)ABC" instead of the text.
TFileReport FormatOutcome(const std::string &file, const TFileOutcome &outcome, TOutputMode mode,
                          bool quiet, bool gs1Hri = false);

// The result's text, or with `gs1Hri` the human-readable form of its GS1
// data when it has some.
std::string DisplayText(const TReadResult &result, bool gs1Hri);

// The JSON line of a decoded file, without the line end. Points are moved by
// (offsetX, offsetY) so that they refer to the whole image.
std::string JsonResultLine(const std::string &file, const TReadResult &result, double ms,
                           int offsetX, int offsetY);
// {"file": ..., "found": false}: the file was read, no symbol was found.
std::string JsonNotFoundLine(const std::string &file);
// {"file": ..., "error": ...}
std::string JsonErrorLine(const std::string &file, const std::string &error);

} // namespace ruvqr::cli
