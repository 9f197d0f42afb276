#include "ScanOptions.h"

#include <cctype>
#include <charconv>
#include <iconv.h>
#include <string_view>

namespace ruvqr::cli {

namespace {

std::string ValidFormatNames() {
  std::string names;
  for (const TBarcodeFormat format : SelectableFormats()) {
    if (!names.empty())
      names += ", ";
    names += BarcodeFormatName(format);
  }
  return names;
}

std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    std::string_view item =
        list.substr(start, comma == std::string_view::npos ? list.size() - start : comma - start);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front())))
      item.remove_prefix(1);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back())))
      item.remove_suffix(1);
    items.emplace_back(item);
    if (comma == std::string_view::npos)
      return items;
    start = comma + 1;
  }
}

bool ParseInt(std::string_view text, std::int32_t &value) {
  if (text.empty())
    return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

// Parses "--formats LIST"; returns an error text or "".
std::string ParseFormats(std::string_view list, std::vector<TBarcodeFormat> &formats) {
  formats.clear();
  for (const std::string &name : SplitList(list)) {
    const TBarcodeFormat format = BarcodeFormatFromName(name);
    bool selectable = false;
    for (const TBarcodeFormat candidate : SelectableFormats())
      selectable = selectable || candidate == format;
    if (!selectable)
      return "unknown format '" + name + "' (valid formats: " + ValidFormatNames() + ")";
    bool seen = false;
    for (const TBarcodeFormat f : formats)
      seen = seen || f == format;
    if (!seen)
      formats.push_back(format);
  }
  return {};
}

// Parses a comma-separated list of numbers, each accepted by `valid`.
std::string ParseNumbers(std::string_view option, std::string_view list,
                         bool (*valid)(std::int32_t), std::string_view rule,
                         std::vector<std::int32_t> &numbers) {
  numbers.clear();
  for (const std::string &item : SplitList(list)) {
    std::int32_t value = 0;
    if (!ParseInt(item, value) || !valid(value))
      return std::string(option) + ": '" + item + "' is not " + std::string(rule);
    numbers.push_back(value);
  }
  return {};
}

// An encoding name is accepted when the system's converter knows it; "cpNNN"
// stands for code page NNN, as in the engine.
bool KnownCharset(const std::string &name) {
  std::string upper;
  for (const char c : name)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const iconv_t converter = iconv_open("UTF-8", upper.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1))
    return false;
  iconv_close(converter);
  return true;
}

bool IsOptionWithValue(std::string_view name) {
  return name == "--formats" || name == "--charset" || name == "--itf-lengths" ||
         name == "--ean-extensions" || name == "--jobs" || name == "-j";
}

} // namespace

const std::vector<TBarcodeFormat> &SelectableFormats() {
  static const std::vector<TBarcodeFormat> formats = {
      TBarcodeFormat::QR_CODE, TBarcodeFormat::DATA_MATRIX, TBarcodeFormat::CODE_128,
      TBarcodeFormat::CODE_39, TBarcodeFormat::CODE_93,     TBarcodeFormat::ITF,
      TBarcodeFormat::EAN_13,  TBarcodeFormat::EAN_8,       TBarcodeFormat::UPC_A,
      TBarcodeFormat::UPC_E};
  return formats;
}

TParsedCommandLine ParseCommandLine(const std::vector<std::string> &args) {
  TParsedCommandLine parsed;
  TScanOptions &o = parsed.Options;
  const auto fail = [&parsed](std::string error) {
    parsed.Action = TParsedCommandLine::TAction::UsageError;
    parsed.Error = std::move(error);
    return parsed;
  };
  bool raw = false;
  bool json = false;
  bool optionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      o.Files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }

    // Split "--name=value" and "-jN"; otherwise a value is the next argument.
    std::string name = arg;
    std::optional<std::string> value;
    if (arg.rfind("--", 0) == 0) {
      const std::size_t equals = arg.find('=');
      if (equals != std::string::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
      }
    } else if (arg.size() > 2 && arg.rfind("-j", 0) == 0) {
      name = "-j";
      value = arg.substr(2);
    }
    if (IsOptionWithValue(name)) {
      if (!value) {
        if (i + 1 >= args.size())
          return fail("option " + name + " needs a value");
        value = args[++i];
      }
    } else if (value) {
      return fail("option " + name + " takes no value");
    }

    std::string error;
    if (name == "-h" || name == "--help") {
      parsed.Action = TParsedCommandLine::TAction::Help;
      return parsed;
    } else if (name == "--version") {
      parsed.Action = TParsedCommandLine::TAction::Version;
      return parsed;
    } else if (name == "--formats") {
      error = ParseFormats(*value, o.Formats);
    } else if (name == "--try-harder") {
      o.TryHarder = true;
    } else if (name == "--fast") {
      o.TryHarder = false;
    } else if (name == "--no-rotate") {
      o.NoRotate = true;
    } else if (name == "--pure") {
      o.Pure = true;
    } else if (name == "--invert") {
      o.Invert = true;
    } else if (name == "--charset") {
      if (value->empty() || !KnownCharset(*value))
        error = "--charset: unknown character set '" + *value + "'";
      else
        o.Charset = *value;
    } else if (name == "--gs1") {
      o.Gs1 = true;
    } else if (name == "--code39-check") {
      o.Code39Check = true;
    } else if (name == "--code39-extended") {
      o.Code39Extended = true;
    } else if (name == "--itf-lengths") {
      std::vector<std::int32_t> lengths;
      error = ParseNumbers(
          name, *value, [](std::int32_t v) { return v > 0; }, "a positive length", lengths);
      o.ItfLengths = std::move(lengths);
    } else if (name == "--ean-extensions") {
      std::vector<std::int32_t> lengths;
      error = ParseNumbers(
          name, *value, [](std::int32_t v) { return v == 2 || v == 5; }, "2 or 5", lengths);
      o.EanExtensions = std::move(lengths);
    } else if (name == "--crop-center") {
      o.CropCenter = true;
    } else if (name == "--raw") {
      raw = true;
    } else if (name == "--json") {
      json = true;
    } else if (name == "-q" || name == "--quiet") {
      o.Quiet = true;
    } else if (name == "-j" || name == "--jobs") {
      std::int32_t jobs = 0;
      if (!ParseInt(*value, jobs) || jobs < 1 || jobs > 256)
        error = name + ": '" + *value + "' is not a number of jobs from 1 to 256";
      else
        o.Jobs = static_cast<unsigned>(jobs);
    } else {
      error = "unknown option " + name;
    }
    if (!error.empty())
      return fail(error);
  }

  if (raw && json)
    return fail("--raw and --json cannot be used together");
  o.Output = json ? TOutputMode::Json : raw ? TOutputMode::Raw : TOutputMode::Text;
  if (o.Files.empty())
    return fail("no input files");
  return parsed;
}

std::string UsageText() {
  return "Usage: ruvqr-scan [OPTIONS] FILE...\n"
         "Decodes the QR Code, Data Matrix or linear barcode in each image file\n"
         "(PNG, JPEG, BMP, GIF, PBM/PGM/PPM). FILE '-' reads standard input.\n"
         "\n"
         "Decoding:\n"
         "  --formats LIST         only these formats, comma-separated:\n"
         "                         " +
         ValidFormatNames() +
         "\n"
         "  --try-harder           spend more time looking for a symbol (default)\n"
         "  --fast                 do not try harder\n"
         "  --no-rotate            do not retry linear codes rotated\n"
         "  --pure                 the image holds nothing but one unrotated symbol\n"
         "  --invert               also try light symbols on a dark ground\n"
         "  --charset NAME         encoding of byte data without a declared one\n"
         "  --gs1                  read Code 128 as GS1\n"
         "  --code39-check         Code 39 carries a check digit\n"
         "  --code39-extended      decode Code 39 in full ASCII mode\n"
         "  --itf-lengths LIST     allowed Interleaved 2 of 5 lengths, e.g. 6,14\n"
         "  --ean-extensions LIST  allowed EAN/UPC add-on lengths: 2, 5 or 2,5\n"
         "  --crop-center          scan only the centre square the camera window scans\n"
         "\n"
         "Output (standard output):\n"
         "  (default)              FORMAT:TEXT for each decoded file\n"
         "  --raw                  the text only\n"
         "  --json                 one JSON object per line: file, format, text, bytes,\n"
         "                         points, metadata, ms; and {file, error} for files that\n"
         "                         could not be read\n"
         "  -q, --quiet            no per-file messages on standard error\n"
         "\n"
         "  -j, --jobs N           decode N files at once (default: number of cores);\n"
         "                         results are reported in the order given\n"
         "  -h, --help             show this help\n"
         "      --version          show the version\n"
         "\n"
         "Exit status: 0 every file gave a result, 1 some file gave none,\n"
         "2 some file could not be read or the arguments are wrong.\n";
}

std::unique_ptr<TDecodeHints> BuildHints(const TScanOptions &options) {
  auto hints = std::make_unique<TDecodeHints>();
  TDecodeHints &h = *hints;
  if (!options.Formats.empty())
    h[TDecodeHintType::POSSIBLE_FORMATS] = options.Formats;
  if (options.TryHarder)
    h[TDecodeHintType::TRY_HARDER] = std::monostate{};
  if (options.NoRotate)
    h[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  if (options.Pure)
    h[TDecodeHintType::PURE_BARCODE] = std::monostate{};
  if (options.Invert)
    h[TDecodeHintType::ENABLE_INVERSION] = std::monostate{};
  if (options.Charset)
    h[TDecodeHintType::CHARACTER_SET] = *options.Charset;
  if (options.Gs1)
    h[TDecodeHintType::ASSUME_GS1] = std::monostate{};
  if (options.Code39Check)
    h[TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT] = std::monostate{};
  if (options.Code39Extended)
    h[TDecodeHintType::USE_CODE_39_EXTENDED_MODE] = std::monostate{};
  if (options.ItfLengths)
    h[TDecodeHintType::ALLOWED_LENGTHS] = *options.ItfLengths;
  if (options.EanExtensions)
    h[TDecodeHintType::ALLOWED_EAN_EXTENSIONS] = *options.EanExtensions;
  return hints;
}

} // namespace ruvqr::cli
