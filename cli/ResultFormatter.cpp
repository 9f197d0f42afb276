/*
 * Turns the outcome of one file into finished text for standard output and standard error.
 * FormatOutcome chooses by status and output mode; for JSON it hands over to the line builders,
 * which paste together escaped strings, base64 and numbers by hand and leave the line end to the
 * caller. The text and raw forms take their text from DisplayText. Nothing is printed here and no
 * state is kept, so the caller decides when and in which order reports appear.
 */
#include "ResultFormatter.h"

#include "GS1/GS1Metadata.h"
#include "JsonWriter.h"
#include "ResultIdentification.h"

#include <array>
#include <memory>

namespace ruvqr::cli {

namespace {

constexpr std::string_view kProgram = "ruvqr-scan";

// Tries the known value interfaces in turn; the casts give nothing for a null pointer, so a
// missing value ends up as null, like one of an unknown kind.
std::string MetadataValueJson(const std::shared_ptr<IMetaData> &value) {
  if (const auto text = std::dynamic_pointer_cast<IStringMetadata>(value))
    return JsonString(text->Value());
  if (const auto number = std::dynamic_pointer_cast<IIntegerMetadata>(value))
    return std::to_string(number->Value());
  if (const auto segments = std::dynamic_pointer_cast<IByteSegmentsMetadata>(value)) {
    std::string out = "[";
    // Without a segment list the result is an empty array.
    if (segments->Value()) {
      bool first = true;
      for (const TBytes &bytes : segments->Value()->Items()) {
        out += first ? "" : ",";
        first = false;
        // Base64 holds no character that JSON must escape, so plain quotes are enough: the bytes
        // 01 02 become "AQI=".
        out += '"' + Base64Encode(bytes) + '"';
      }
    }
    return out + "]";
  }
  return "null";
}

// [{"ai": "01", "name": "GTIN", "value": "...", "valid": true}, ...]; a
// failed element has "valid": false and "error"; the AIs with implied
// decimal places (310n ...) add "decimals".
std::string Gs1Json(const GS1::TElementStrings &data) {
  std::string out = "[";
  for (const GS1::TElement &element : data.elements) {
    // A size above 1 means that something follows the opening bracket, so a comma is due.
    out += out.size() > 1 ? ",{" : "{";
    out += "\"ai\":" + JsonString(element.ai);
    out += ",\"name\":" + JsonString(element.title);
    out += ",\"value\":" + JsonString(element.value);
    // A negative value means that the element has no implied decimals; 0 is written out.
    if (element.decimals >= 0)
      out += ",\"decimals\":" + std::to_string(element.decimals);
    out += element.valid() ? ",\"valid\":true"
                           : ",\"valid\":false,\"error\":" + JsonString(element.error);
    out += "}";
  }
  return out + "]";
}

// The metadata that JSON lines show as fields of their own.
bool HasOwnField(TResultMetadataType key) {
  // Skipped in the "metadata" object, so that this data does not appear twice in a line.
  return key == TResultMetadataType::SYMBOLOGY_IDENTIFIER ||
         key == TResultMetadataType::GS1_ELEMENT_STRINGS;
}

std::string Message(const std::string &file, const std::string &reason) {
  return std::string(kProgram) + ": " + file + ": " + reason + "\n";
}

} // namespace

std::string ResultMetadataTypeName(TResultMetadataType type) {
  // Indexed by the numeric value of the enum, so the order here must follow that of
  // TResultMetadataType.
  static constexpr std::array<std::string_view, 14> kNames = {"OTHER",
                                                              "ORIENTATION",
                                                              "BYTE_SEGMENTS",
                                                              "ERROR_CORRECTION_LEVEL",
                                                              "ISSUE_NUMBER",
                                                              "SUGGESTED_PRICE",
                                                              "POSSIBLE_COUNTRY",
                                                              "UPC_EAN_EXTENSION",
                                                              "STRUCTURED_APPEND_SEQUENCE",
                                                              "STRUCTURED_APPEND_PARITY",
                                                              "PDF417_EXTRA_METADATA",
                                                              "AZTEC_EXTRA_METADATA",
                                                              "SYMBOLOGY_IDENTIFIER",
                                                              "GS1_ELEMENT_STRINGS"};
  const auto index = static_cast<std::size_t>(type);
  // A value beyond the table keeps its number: 14 becomes OTHER_14.
  return index < kNames.size() ? std::string(kNames[index]) : "OTHER_" + std::to_string(index);
}

std::string JsonResultLine(const std::string &file, const TReadResult &result, double ms,
                           int offsetX, int offsetY) {
  std::string line = "{\"file\":" + JsonString(file);
  line += ",\"format\":" + JsonString(BarcodeFormatName(result.BarcodeFormat()));
  line += ",\"text\":" + JsonString(result.text());
  // "aim" and "gs1" are left out when there is nothing to show, whereas "bytes", "points" and
  // "metadata" are written even when empty.
  const std::string identifier = SymbologyIdentifierOf(result);
  if (!identifier.empty())
    line += ",\"aim\":" + JsonString(identifier);
  if (const auto gs1 = GS1::GS1MetadataOf(result))
    line += ",\"gs1\":" + Gs1Json(gs1->Value());
  line += ",\"bytes\":\"" + Base64Encode(result.rawBytes()) + '"';
  line += ",\"points\":[";
  // Null points are skipped, so a flag rather than the position decides about the comma.
  bool first = true;
  for (const auto &point : result.resultPoints()) {
    if (!point)
      continue;
    line += first ? "[" : ",[";
    first = false;
    // A point at 12.5 in an area that starts at column 100 is reported as 112.5.
    const float x = point->x() + static_cast<float>(offsetX);
    const float y = point->y() + static_cast<float>(offsetY);
    line += JsonNumber(x) + "," + JsonNumber(y) + "]";
  }
  line += "],\"metadata\":{";
  if (const TResultMetaData *metadata = result.ResultMetaData()) {
    // The flag served the points before and must start afresh for this list.
    first = true;
    for (const auto &[key, value] : metadata->Items()) {
      if (HasOwnField(key))
        continue;
      line += first ? "" : ",";
      first = false;
      line += JsonString(ResultMetadataTypeName(key)) + ":" + MetadataValueJson(value);
    }
  }
  // Closes the metadata object, then the line itself; the time has three decimals, such as 12.500.
  line += "},\"ms\":" + JsonFixed(ms, 3) + "}";
  return line;
}

std::string JsonNotFoundLine(const std::string &file) {
  return "{\"file\":" + JsonString(file) + ",\"found\":false}";
}

std::string JsonErrorLine(const std::string &file, const std::string &error) {
  return "{\"file\":" + JsonString(file) + ",\"error\":" + JsonString(error) + "}";
}

std::string DisplayText(const TReadResult &result, bool gs1Hri) {
  // Falls through to the plain text when the result has no GS1 data, so asking for the readable
  // form is harmless for other symbols.
  if (gs1Hri)
    if (const auto gs1 = GS1::GS1MetadataOf(result))
      return gs1->Value().humanReadable();
  return result.text();
}

TFileReport FormatOutcome(const std::string &file, const TFileOutcome &outcome, TOutputMode mode,
                          bool quiet, bool gs1Hri) {
  TFileReport report;
  switch (outcome.Status) {
  case TFileOutcome::TStatus::Decoded: {
    // Decoded requires that Result is set; it is dereferenced without a test.
    const TReadResult &result = *outcome.Result;
    // `gs1Hri` has no effect on JSON, where the elements appear under "gs1" and "text" stays as
    // decoded.
    if (mode == TOutputMode::Json)
      report.Out =
          JsonResultLine(file, result, outcome.Milliseconds, outcome.OffsetX, outcome.OffsetY) +
          "\n";
    else if (mode == TOutputMode::Raw)
      report.Out = DisplayText(result, gs1Hri) + "\n";
    else
      report.Out =
          BarcodeFormatName(result.BarcodeFormat()) + ":" + DisplayText(result, gs1Hri) + "\n";
    break;
  }
  case TFileOutcome::TStatus::NotFound:
    // Every file gets its line, so that a consumer can tell "nothing found"
    // from a file that was skipped.
    if (mode == TOutputMode::Json)
      report.Out = JsonNotFoundLine(file) + "\n";
    // Set in every mode: the text and raw forms print nothing on standard output for such a file,
    // so this message is their only trace of it.
    report.Err = Message(file, "no barcode found");
    break;
  case TFileOutcome::TStatus::DecodeError:
  // Both failures carry their reason in Error and are shown alike.
  case TFileOutcome::TStatus::Unreadable:
    if (mode == TOutputMode::Json)
      report.Out = JsonErrorLine(file, outcome.Error) + "\n";
    report.Err = Message(file, outcome.Error);
    break;
  }
  // Clears only the messages; JSON lines for failed files remain in Out.
  if (quiet)
    report.Err.clear();
  return report;
}

} // namespace ruvqr::cli
