/*
 * Turns the arguments of ruvqr-scan into a TParsedCommandLine, lays out the usage text, and
 * converts finished options into the engine's hint dictionary. One static table of options serves
 * both parser and help: ParseCommandLine looks an argument up there and calls the entry's Apply
 * function, while UsageText walks the same entries in order. Apply functions write into the result
 * through TParseState and report trouble as a non-empty string, which ParseCommandLine turns into
 * a UsageError. BuildHints needs nothing but the finished options.
 */
#include "ScanOptions.h"

#include "TextDecoder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace ruvqr::cli {

namespace {

// Serves both the help of --formats and its error text, so the two list the same names that
// ParseFormats accepts.
std::string ValidFormatNames() {
  std::string names;
  for (const TBarcodeFormat format : SelectableFormats()) {
    if (!names.empty())
      names += ", ";
    names += BarcodeFormatName(format);
  }
  return names;
}

// Cuts at every comma and trims white space around each piece. Empty pieces are kept: "6,,14"
// gives "6", "" and "14", and an empty list gives one empty item. Both callers then reject the
// empty item instead of skipping it.
std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    std::string_view item =
        list.substr(start, comma == std::string_view::npos ? list.size() - start : comma - start);
    // std::isspace is undefined for negative values, which a plain char can hold for bytes above
    // 127, hence the cast.
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front())))
      item.remove_prefix(1);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back())))
      item.remove_suffix(1);
    items.emplace_back(item);
    // A trailing comma leads to one more round with start equal to list.size(), which substr
    // accepts, and adds a last empty item.
    if (comma == std::string_view::npos)
      return items;
    start = comma + 1;
  }
}

// Succeeds only if the whole text is a decimal number that fits 32 bits. "12x" fails the end test
// and "99999999999" gives a range error; a leading '+' or blank is refused too. `value` may have
// changed even when the result is false, as with "12x", which leaves 12.
bool ParseInt(std::string_view text, std::int32_t &value) {
  if (text.empty())
    return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

// Parses "--formats LIST"; returns an error text or "".
std::string ParseFormats(std::string_view list, std::vector<TBarcodeFormat> &formats) {
  // A second --formats replaces the list of the first one instead of adding to it.
  formats.clear();
  for (const std::string &name : SplitList(list)) {
    const TBarcodeFormat format = BarcodeFormatFromName(name);
    // An unknown name comes back as NONE, and UPC_EAN_EXTENSION is a name the engine knows but the
    // option does not offer. Neither is in SelectableFormats, so this one test rejects both.
    bool selectable = false;
    for (const TBarcodeFormat candidate : SelectableFormats())
      selectable = selectable || candidate == format;
    if (!selectable)
      return "unknown format '" + name + "' (valid formats: " + ValidFormatNames() + ")";
    // Repeats are dropped and the order of first mention is kept: "EAN_8,ean-8,ITF" gives EAN_8
    // and ITF.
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
    // `valid` sees only numbers that parsed. The first bad item ends the work, with the items
    // before it left in `numbers`.
    if (!ParseInt(item, value) || !valid(value))
      return std::string(option) + ": '" + item + "' is not " + std::string(rule);
    numbers.push_back(value);
  }
  return {};
}

// An encoding name is accepted exactly when the engine can resolve it (its
// names and "cpNNN" code pages, or a plain name the system's converter
// knows): a name it cannot use would make every decode fail later.
bool KnownCharset(const std::string &name) {
  return TTextDecoder::converterNameOf(name).has_value();
}

// What the options of one command line have set so far.
struct TParseState {
  // Refers to the result that ParseCommandLine is building, so Apply functions change it directly.
  TParsedCommandLine &Parsed;
  // Raw and Json stay apart from Options.Output until all arguments are read, so that giving both
  // can be noticed in either order.
  bool Raw = false;
  bool Json = false;
};

// One option: how it is spelled, whether it takes a value, its help text and
// what it sets. The same table drives the parser and the usage text.
struct TOption {
  std::string Name;      // "--jobs"
  std::string ShortName; // "-j", or empty
  // The parser depends on this text as well: an option takes a value exactly when it is not empty.
  std::string ValueName; // what the value is called in the help ("N"); empty: no value
  std::string Help;      // one line per "\n"
  // Sets what the option asks for; returns an error text or "". `name` is the
  // spelling used on the command line, `value` is empty for options without one.
  // Null for a help-only line.
  std::string (*Apply)(TParseState &state, const std::string &name, const std::string &value);
};

// A block of the usage text. Grouping has no effect on how options are parsed.
struct TOptionGroup {
  std::string Title; // empty: none
  // Options without a short form line up with the long names of those with one.
  bool AlignLongNames = false;
  std::vector<TOption> Options;
};

using TState = TParseState;
using TText = const std::string &;

// What a switch sets: a field of the options, of the parse state, or the
// action.
template <bool TScanOptions::*Field, bool Value = true>
std::string SetOption(TState &s, TText, TText) {
  // The field is a template argument, so each use is a plain function that fits the Apply pointer.
  // --try-harder and --fast write the same field with opposite values, and the later one on the
  // command line wins.
  s.Parsed.Options.*Field = Value;
  return {};
}
template <bool TParseState::*Field> std::string SetState(TState &s, TText, TText) {
  s.*Field = true;
  return {};
}
template <TParsedCommandLine::TAction Action> std::string SetAction(TState &s, TText, TText) {
  // Any action but Scan makes ParseCommandLine return right after this option.
  s.Parsed.Action = Action;
  return {};
}

// Built on the first call and kept, so the pointers FindOption hands out stay valid while the
// program runs. The lambdas must capture nothing, or they would not convert to the Apply function
// pointer.
const std::vector<TOptionGroup> &OptionGroups() {
  static const std::vector<TOptionGroup> groups = {
      {"Decoding",
       false,
       {{"--formats", "", "LIST", "only these formats, comma-separated:\n" + ValidFormatNames(),
         [](TState &s, TText, TText value) {
           return ParseFormats(value, s.Parsed.Options.Formats);
         }},
        {"--try-harder", "", "", "spend more time looking for a symbol (default)",
         SetOption<&TScanOptions::TryHarder>},
        {"--fast", "", "", "do not try harder", SetOption<&TScanOptions::TryHarder, false>},
        {"--no-rotate", "", "", "do not retry linear codes rotated",
         SetOption<&TScanOptions::NoRotate>},
        {"--pure", "", "", "the image holds nothing but one unrotated symbol",
         SetOption<&TScanOptions::Pure>},
        {"--invert", "", "", "also try light symbols on a dark ground",
         SetOption<&TScanOptions::Invert>},
        {"--charset", "", "NAME", "encoding of byte data without a declared one",
         [](TState &s, TText, TText value) {
           if (value.empty() || !KnownCharset(value))
             return "--charset: unknown character set '" + value + "'";
           s.Parsed.Options.Charset = value;
           // Spelled std::string() because the lambda's return type is deduced, and {} would give
           // the compiler no type.
           return std::string();
         }},
        {"--gs1", "", "", "read Code 128 as GS1", SetOption<&TScanOptions::Gs1>},
        {"--code39-check", "", "", "Code 39 carries a check digit",
         SetOption<&TScanOptions::Code39Check>},
        {"--code39-extended", "", "", "decode Code 39 in full ASCII mode",
         SetOption<&TScanOptions::Code39Extended>},
        {"--itf-lengths", "", "LIST", "allowed Interleaved 2 of 5 lengths, e.g. 6,14",
         [](TState &s, TText name, TText value) {
           std::vector<std::int32_t> lengths;
           std::string error = ParseNumbers(
               name, value, [](std::int32_t v) { return v > 0; }, "a positive length", lengths);
           // On an error this stores the items read so far, but ParseCommandLine then ends in
           // UsageError and Run returns without scanning.
           s.Parsed.Options.ItfLengths = std::move(lengths);
           return error;
         }},
        {"--ean-extensions", "", "LIST", "allowed EAN/UPC add-on lengths: 2, 5 or 2,5",
         [](TState &s, TText name, TText value) {
           std::vector<std::int32_t> lengths;
           // "2,5" passes, while "3" gives "--ean-extensions: '3' is not 2 or 5".
           std::string error = ParseNumbers(
               name, value, [](std::int32_t v) { return v == 2 || v == 5; }, "2 or 5", lengths);
           s.Parsed.Options.EanExtensions = std::move(lengths);
           return error;
         }},
        {"--crop-center", "", "", "scan only the centre square the camera window scans",
         SetOption<&TScanOptions::CropCenter>}}},
      {"Output (standard output)",
       false,
       {{"(default)", "", "", "FORMAT:TEXT for each decoded file", nullptr},
        {"--raw", "", "", "the text only", SetState<&TParseState::Raw>},
        {"--gs1-hri", "", "",
         "print GS1 data as (01)09521234543213(10)ABC instead\n"
         "of the raw text (GS1-128, GS1 DataMatrix and QR Code,\n"
         "EAN/UPC as (01) GTIN, GS1 Digital Link URIs)",
         SetOption<&TScanOptions::Gs1Hri>},
        {"--json", "", "",
         "one JSON object per line: file, format, text, aim\n"
         "(symbology identifier, e.g. ]Q1), gs1 (GS1 data: ai,\n"
         "name, value, valid, error), bytes, points, metadata,\n"
         "ms; and {file, error} for files that could not be read",
         SetState<&TParseState::Json>},
        {"--quiet", "-q", "", "no per-file messages on standard error",
         SetOption<&TScanOptions::Quiet>}}},
      {"",
       true,
       {{"--jobs", "-j", "N",
         "decode N files at once (default: number of cores);\n"
         "results are reported in the order given",
         [](TState &s, TText name, TText value) {
           std::int32_t jobs = 0;
           // 0 is refused here because Options.Jobs uses it for one job per core. The lower bound
           // also keeps negative numbers away from the unsigned cast.
           if (!ParseInt(value, jobs) || jobs < 1 || jobs > 256)
             return name + ": '" + value + "' is not a number of jobs from 1 to 256";
           s.Parsed.Options.Jobs = static_cast<unsigned>(jobs);
           return std::string();
         }},
        {"--help", "-h", "", "show this help", SetAction<TParsedCommandLine::TAction::Help>},
        {"--version", "", "", "show the version",
         SetAction<TParsedCommandLine::TAction::Version>}}},
  };
  return groups;
}

// The option spelled `name` (long or short form), or null.
const TOption *FindOption(std::string_view name) {
  // Names must match in full; abbreviations are not found. Help-only lines are passed over, so a
  // caller may call Apply on the result without a null test.
  for (const TOptionGroup &group : OptionGroups())
    for (const TOption &option : group.Options)
      if (option.Apply != nullptr &&
          (name == option.Name || (!option.ShortName.empty() && name == option.ShortName)))
        return &option;
  return nullptr;
}

} // namespace

const std::vector<TBarcodeFormat> &SelectableFormats() {
  // A format added here becomes valid for --formats and appears in the help. It also needs an
  // entry in the engine's name table, or it would be listed as "NONE".
  static const std::vector<TBarcodeFormat> formats = {
      TBarcodeFormat::QR_CODE, TBarcodeFormat::DATA_MATRIX, TBarcodeFormat::CODE_128,
      TBarcodeFormat::CODE_39, TBarcodeFormat::CODE_93,     TBarcodeFormat::ITF,
      TBarcodeFormat::EAN_13,  TBarcodeFormat::EAN_8,       TBarcodeFormat::UPC_A,
      TBarcodeFormat::UPC_E};
  return formats;
}

// Reads the arguments once from left to right and stops at the first error, --help or --version.
// So "--help --bogus" shows the help, while "--bogus --help" is a usage error.
TParsedCommandLine ParseCommandLine(const std::vector<std::string> &args) {
  TParsedCommandLine parsed;
  TScanOptions &o = parsed.Options;
  // Returns a copy of the result so far, marked as UsageError, so that each failing check can end
  // with a single return.
  const auto fail = [&parsed](std::string error) {
    parsed.Action = TParsedCommandLine::TAction::UsageError;
    parsed.Error = std::move(error);
    return parsed;
  };
  TParseState state{parsed};
  bool optionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    // An empty argument is listed as a file too, rather than looked up as an option.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      o.Files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }

    // Split "--name=value" and "-jN" (a short form that takes a value);
    // otherwise a value is the next argument.
    std::string name = arg;
    // No value and an empty value differ: "--jobs=" holds an empty string and does not go on to
    // take the next argument.
    std::optional<std::string> value;
    if (arg.rfind("--", 0) == 0) {
      // Only the first '=' splits, so a value may contain more of them.
      const std::size_t equals = arg.find('=');
      if (equals != std::string::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
      }
    } else if (arg.size() > 2) {
      // "-j4" becomes "-j" with the value "4". Short switches cannot be joined: -q takes no value,
      // so "-qh" stays whole and is reported as unknown.
      const TOption *shortForm = FindOption(arg.substr(0, 2));
      if (shortForm != nullptr && !shortForm->ValueName.empty()) {
        name = arg.substr(0, 2);
        value = arg.substr(2);
      }
    }
    const TOption *option = FindOption(name);
    if (option != nullptr && !option->ValueName.empty()) {
      if (!value) {
        if (i + 1 >= args.size())
          return fail("option " + name + " needs a value");
        // The next argument is taken whatever it looks like, so "--formats --json" treats "--json"
        // as the list and fails there. Advancing i keeps the value from being read again as a file
        // or option.
        value = args[++i];
      }
    } else if (value) {
      return fail("option " + name + " takes no value");
    }
    if (option == nullptr)
      return fail("unknown option " + name);

    // `name` is the spelling the user typed, so a message about "-j" does not speak of "--jobs".
    const std::string error = option->Apply(state, name, value.value_or(std::string()));
    if (!error.empty())
      return fail(error);
    // Returning before the checks below lets --help and --version work without an input file.
    if (parsed.Action != TParsedCommandLine::TAction::Scan)
      return parsed;
  }

  if (state.Raw && state.Json)
    return fail("--raw and --json cannot be used together");
  o.Output = state.Json ? TOutputMode::Json : state.Raw ? TOutputMode::Raw : TOutputMode::Text;
  if (o.Files.empty())
    return fail("no input files");
  return parsed;
}

std::string UsageText() {
  constexpr std::size_t kLabelWidth = 23; // the help texts start in column 26
  std::string text = "Usage: ruvqr-scan [OPTIONS] FILE...\n"
                     "Decodes the QR Code, Data Matrix or linear barcode in each image file\n"
                     "(PNG, JPEG, BMP, GIF, PBM/PGM/PPM). FILE '-' reads standard input.\n";
  for (const TOptionGroup &group : OptionGroups()) {
    text += "\n";
    if (!group.Title.empty())
      text += group.Title + ":\n";
    for (const TOption &option : group.Options) {
      // Four blanks are as wide as "-j, ", which puts "--version" right under "--jobs".
      std::string label = !option.ShortName.empty() ? option.ShortName + ", "
                          : group.AlignLongNames    ? "    "
                                                    : "";
      label += option.Name;
      if (!option.ValueName.empty())
        label += " " + option.ValueName;
      // Pads the label to the common width but keeps at least one blank after it. "-j, --jobs N"
      // has 12 characters and grows to 23; a label of 23 or more would get one blank and push its
      // help text to the right.
      label.resize(std::max(label.size() + 1, kLabelWidth), ' ');
      std::string_view help = option.Help;
      // The label stands before the first help line and blanks of the same width before the
      // others. The test for the end comes after the output, so the last line, which has no
      // newline, is printed too.
      for (bool first = true;; first = false) {
        const std::size_t newline = help.find('\n');
        text += "  " + (first ? label : std::string(kLabelWidth, ' '));
        text += help.substr(0, newline);
        text += "\n";
        if (newline == std::string_view::npos)
          break;
        help.remove_prefix(newline + 1);
      }
    }
  }
  return text + "\n"
                "Exit status: 0 every file gave a result, 1 some file gave none,\n"
                "2 some file could not be read or the arguments are wrong.\n";
}

// A switch that is off is expressed by leaving its key out; one that is on carries std::monostate,
// as it has no value of its own. Cropping, output, job and file settings produce no hint.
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
  // Values are copied out of the const options, so the same options can supply hints for many
  // scans.
  if (options.Charset)
    h[TDecodeHintType::CHARACTER_SET] = *options.Charset;
  if (options.Gs1)
    h[TDecodeHintType::ASSUME_GS1] = std::monostate{};
  if (options.Code39Check)
    h[TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT] = std::monostate{};
  if (options.Code39Extended)
    h[TDecodeHintType::USE_CODE_39_EXTENDED_MODE] = std::monostate{};
  // Tests whether the option was given, not whether the list has items: ParseNumbers never
  // succeeds with an empty list.
  if (options.ItfLengths)
    h[TDecodeHintType::ALLOWED_LENGTHS] = *options.ItfLengths;
  if (options.EanExtensions)
    h[TDecodeHintType::ALLOWED_EAN_EXTENSIONS] = *options.EanExtensions;
  return hints;
}

} // namespace ruvqr::cli
