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

// `file` is the name as given on the command line.
TFileReport FormatOutcome(const std::string &file, const TFileOutcome &outcome, TOutputMode mode,
                          bool quiet);

// The JSON line of a decoded file, without the line end. Points are moved by
// (offsetX, offsetY) so that they refer to the whole image.
std::string JsonResultLine(const std::string &file, const TReadResult &result, double ms,
                           int offsetX, int offsetY);
// The fields of one symbol: "format", "text", "bytes", "points" (moved by
// (offsetX, offsetY)), "metadata", without the braces around them.
std::string JsonSymbolFields(const TReadResult &result, int offsetX, int offsetY);
// The JSON line of a file scanned for every symbol, without the line end:
// {"file": ..., "symbols": [{format, text, bytes, points, metadata}, ...],
// "ms": ...}; "symbols" is empty when none was found.
std::string JsonSymbolsLine(const std::string &file, const TReadResults &results, double ms,
                            int offsetX, int offsetY);
// {"file": ..., "found": false}: the file was read, no symbol was found.
std::string JsonNotFoundLine(const std::string &file);
// {"file": ..., "error": ...}
std::string JsonErrorLine(const std::string &file, const std::string &error);

} // namespace ruvqr::cli
