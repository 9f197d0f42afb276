#include "ResultFormatter.h"

#include "JsonWriter.h"

#include <array>
#include <memory>

namespace ruvqr::cli {

namespace {

constexpr std::string_view kProgram = "ruvqr-scan";

std::string MetadataValueJson(const std::shared_ptr<IMetaData> &value) {
  if (const auto text = std::dynamic_pointer_cast<IStringMetadata>(value))
    return JsonString(text->Value());
  if (const auto number = std::dynamic_pointer_cast<IIntegerMetadata>(value))
    return std::to_string(number->Value());
  if (const auto segments = std::dynamic_pointer_cast<IByteSegmentsMetadata>(value)) {
    std::string out = "[";
    if (segments->Value()) {
      bool first = true;
      for (const TBytes &bytes : segments->Value()->Items()) {
        out += first ? "" : ",";
        first = false;
        out += '"' + Base64Encode(bytes) + '"';
      }
    }
    return out + "]";
  }
  return "null";
}

std::string Message(const std::string &file, const std::string &reason) {
  return std::string(kProgram) + ": " + file + ": " + reason + "\n";
}

} // namespace

std::string ResultMetadataTypeName(TResultMetadataType type) {
  static constexpr std::array<std::string_view, 13> kNames = {"OTHER",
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
                                                              "STRUCTURED_APPEND_JOINED"};
  const auto index = static_cast<std::size_t>(type);
  return index < kNames.size() ? std::string(kNames[index]) : "OTHER_" + std::to_string(index);
}

std::string JsonSymbolFields(const TReadResult &result, int offsetX, int offsetY) {
  std::string line = "\"format\":" + JsonString(BarcodeFormatName(result.BarcodeFormat()));
  line += ",\"text\":" + JsonString(result.text());
  line += ",\"bytes\":\"" + Base64Encode(result.rawBytes()) + '"';
  line += ",\"points\":[";
  bool first = true;
  for (const auto &point : result.resultPoints()) {
    if (!point)
      continue;
    line += first ? "[" : ",[";
    first = false;
    const float x = point->x() + static_cast<float>(offsetX);
    const float y = point->y() + static_cast<float>(offsetY);
    line += JsonNumber(x) + "," + JsonNumber(y) + "]";
  }
  line += "],\"metadata\":{";
  if (const TResultMetaData *metadata = result.ResultMetaData()) {
    first = true;
    for (const auto &[key, value] : metadata->Items()) {
      line += first ? "" : ",";
      first = false;
      line += JsonString(ResultMetadataTypeName(key)) + ":" + MetadataValueJson(value);
    }
  }
  line += "}";
  return line;
}

std::string JsonResultLine(const std::string &file, const TReadResult &result, double ms,
                           int offsetX, int offsetY) {
  return "{\"file\":" + JsonString(file) + "," + JsonSymbolFields(result, offsetX, offsetY) +
         ",\"ms\":" + JsonFixed(ms, 3) + "}";
}

std::string JsonSymbolsLine(const std::string &file, const TReadResults &results, double ms,
                            int offsetX, int offsetY) {
  std::string line = "{\"file\":" + JsonString(file) + ",\"symbols\":[";
  bool first = true;
  for (const auto &result : results) {
    line += first ? "{" : ",{";
    first = false;
    line += JsonSymbolFields(*result, offsetX, offsetY) + "}";
  }
  return line + "],\"ms\":" + JsonFixed(ms, 3) + "}";
}

std::string JsonNotFoundLine(const std::string &file) {
  return "{\"file\":" + JsonString(file) + ",\"found\":false}";
}

std::string JsonErrorLine(const std::string &file, const std::string &error) {
  return "{\"file\":" + JsonString(file) + ",\"error\":" + JsonString(error) + "}";
}

TFileReport FormatOutcome(const std::string &file, const TFileOutcome &outcome, TOutputMode mode,
                          bool quiet) {
  TFileReport report;
  if (outcome.Multi && (outcome.Status == TFileOutcome::TStatus::Decoded ||
                        outcome.Status == TFileOutcome::TStatus::NotFound)) {
    // Every symbol: one line each, or one JSON line for the file.
    if (mode == TOutputMode::Json)
      report.Out = JsonSymbolsLine(file, outcome.Results, outcome.Milliseconds, outcome.OffsetX,
                                   outcome.OffsetY) +
                   "\n";
    else
      for (const auto &result : outcome.Results)
        report.Out += (mode == TOutputMode::Raw
                           ? result->text()
                           : BarcodeFormatName(result->BarcodeFormat()) + ":" + result->text()) +
                      "\n";
    if (outcome.Status == TFileOutcome::TStatus::NotFound && !quiet)
      report.Err = Message(file, "no barcode found");
    return report;
  }
  switch (outcome.Status) {
  case TFileOutcome::TStatus::Decoded: {
    const TReadResult &result = *outcome.Result;
    if (mode == TOutputMode::Json)
      report.Out =
          JsonResultLine(file, result, outcome.Milliseconds, outcome.OffsetX, outcome.OffsetY) +
          "\n";
    else if (mode == TOutputMode::Raw)
      report.Out = result.text() + "\n";
    else
      report.Out = BarcodeFormatName(result.BarcodeFormat()) + ":" + result.text() + "\n";
    break;
  }
  case TFileOutcome::TStatus::NotFound:
    // Every file gets its line, so that a consumer can tell "nothing found"
    // from a file that was skipped.
    if (mode == TOutputMode::Json)
      report.Out = JsonNotFoundLine(file) + "\n";
    report.Err = Message(file, "no barcode found");
    break;
  case TFileOutcome::TStatus::DecodeError:
  case TFileOutcome::TStatus::Unreadable:
    if (mode == TOutputMode::Json)
      report.Out = JsonErrorLine(file, outcome.Error) + "\n";
    report.Err = Message(file, outcome.Error);
    break;
  }
  if (quiet)
    report.Err.clear();
  return report;
}

} // namespace ruvqr::cli
