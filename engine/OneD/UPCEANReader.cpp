#include "OneD/UPCEANReader.h"

#include "OneD/EdgeRowBinarizer.h"
#include "ResultIdentification.h"
#include "SymbologyIdentifier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <span>

namespace ruvqr::OneD {

const TPattern &TUPCEANReader::GUARD_PATTERN() {
  static const TPattern pattern{1, 1, 1};
  return pattern;
}

const TPattern &TUPCEANReader::MIDDLE_GUARD() {
  static const TPattern pattern{1, 1, 1, 1, 1};
  return pattern;
}

const TPattern &TUPCEANReader::UPCE_END_GUARD() {
  static const TPattern pattern{1, 1, 1, 1, 1, 1};
  return pattern;
}

const TPatternTable &TUPCEANReader::SET_A_PATTERNS() {
  static const TPatternTable patterns{{3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1},
                                      {1, 1, 3, 2}, {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2},
                                      {1, 2, 1, 3}, {3, 1, 1, 2}};
  return patterns;
}

const TPatternTable &TUPCEANReader::SET_AB_PATTERNS() {
  static const TPatternTable patterns = [] {
    TPatternTable table = SET_A_PATTERNS();
    for (int d = 0; d < 10; ++d) {
      TPattern reversed = SET_A_PATTERNS()[static_cast<std::size_t>(d)];
      std::reverse(reversed.begin(), reversed.end());
      table.push_back(std::move(reversed));
    }
    return table;
  }();
  return patterns;
}

TUPCEANReader::TUPCEANReader()
    : extensionReader(std::make_unique<TUPCEANExtensionSupport>()),
      eanManSupport(std::make_unique<TEANManufacturerOrgSupport>()) {
  decodeRowStringBuffer.reserve(20);
}

TUPCEANReader::~TUPCEANReader() = default;

std::optional<TGuardRange> TUPCEANReader::findGuardPattern(const IBitArray &row, int rowOffset,
                                                           bool whiteFirst,
                                                           const TPattern &pattern) {
  constexpr std::size_t MAX_RUNS = 8;
  const std::size_t n = pattern.size();
  if (n < 2 || n > MAX_RUNS)
    return std::nullopt;
  std::array<int, MAX_RUNS> counters{};
  const int position = whiteFirst ? row.getNextUnset(rowOffset) : row.getNextSet(rowOffset);
  if (position >= row.Size())
    return std::nullopt;
  return findGuard(
      row, position, std::span<int>(counters.data(), n),
      [&pattern](std::span<const int> runs, int, int) {
        return patternVariance(runs, pattern, MAX_INDIVIDUAL_VARIANCE) < MAX_AVG_VARIANCE;
      },
      whiteFirst);
}

std::optional<TGuardRange> TUPCEANReader::findStartGuardPattern(const TRowRuns &runs) {
  return findStartGuardPatternFrom(runs, 0);
}

std::optional<TGuardRange> TUPCEANReader::findStartGuardPatternFrom(const TRowRuns &runs,
                                                                    int rowOffset) {
  // Bar, space, bar windows run by run, each beginning at a bar: the white
  // before the window must be at least as wide as the window and lie inside
  // the row (or run from the row's start, see below), and is looked at
  // before the runs are compared with the guard
  // (rows through text have many bar-space-bar groups, few with white
  // before them).
  const int width = runs.Size();
  const std::array<int, 3> &pattern = START_GUARD_RUNS;
  int position = runs.NextSet(rowOffset);
  if (position >= width)
    return std::nullopt;
  int run = runs.RunAt(position);
  int whiteBefore = -1; // not yet measured: the row is asked
  for (;; run += 2) {
    // The window: the bar from `position` on, a space and a bar that ends
    // inside the row.
    if (run + 2 >= runs.Count() || runs.End(run + 2) >= width)
      return std::nullopt;
    const int barEnd = runs.End(run);
    const int nextBar = runs.End(run + 1);
    const int end = runs.End(run + 2);
    const int guardWidth = end - position;
    const int quietStart = position - guardWidth;
    // Before the first window: the white run before its bar, unless the
    // window begins inside a bar. Where that white runs from the row's
    // start (a label that fills the frame, its quiet zone cut by the
    // frame's edge), more than two modules of it (two thirds of the guard)
    // do.
    const bool quiet =
        whiteBefore >= 0
            ? quietStart >= 0 && whiteBefore >= guardWidth
            : position == runs.Start(run) && position > 0 &&
                  (quietStart >= 0 ? quietStart >= runs.Start(run - 1)
                                   : runs.Start(run - 1) == 0 && 3 * position > 2 * guardWidth);
    if (quiet) {
      const std::array<int, 3> window{barEnd - position, nextBar - barEnd, end - nextBar};
      if (patternVariance(window, pattern, MAX_INDIVIDUAL_VARIANCE) < MAX_AVG_VARIANCE)
        return TGuardRange{position, end};
    }
    whiteBefore = nextBar - barEnd;
    position = nextBar;
  }
}

namespace {

// For each of the four runs of a digit table and each module count 1 to 4,
// the entries (one bit each, entry 0 in bit 0) whose run has that count.
using TDigitIndex = std::array<std::array<std::uint32_t, 5>, 4>;

TDigitIndex makeDigitIndex(const TPatternTable &patterns) {
  TDigitIndex index{};
  for (std::size_t i = 0; i < patterns.size(); ++i)
    for (std::size_t k = 0; k < 4; ++k)
      index[k][static_cast<std::size_t>(patterns[i][k])] |= std::uint32_t{1} << i;
  return index;
}

// The index of SET_A_PATTERNS or SET_AB_PATTERNS (every entry four runs of
// 1 to 4 modules, seven in all); nullptr for any other table.
const TDigitIndex *digitIndex(const TPatternTable &patterns) {
  static const TDigitIndex setA = makeDigitIndex(TUPCEANReader::SET_A_PATTERNS());
  static const TDigitIndex setAB = makeDigitIndex(TUPCEANReader::SET_AB_PATTERNS());
  if (&patterns == &TUPCEANReader::SET_A_PATTERNS())
    return &setA;
  if (&patterns == &TUPCEANReader::SET_AB_PATTERNS())
    return &setAB;
  return nullptr;
}

} // namespace

bool TUPCEANReader::decodeDigit(const IBitArray &row, std::vector<std::int32_t> &counters,
                                int rowOffset, const TPatternTable &patterns, int &digit) {
  digit = -1;
  return recordPattern(row, rowOffset, counters) && matchDigit(counters, patterns, digit);
}

bool TUPCEANReader::decodeDigit(const TRowRuns &runs, std::vector<std::int32_t> &counters,
                                int rowOffset, const TPatternTable &patterns, int &digit) {
  digit = -1;
  return recordPattern(runs, rowOffset, counters) && matchDigit(counters, patterns, digit);
}

bool TUPCEANReader::matchDigit(const std::vector<std::int32_t> &counters,
                               const TPatternTable &patterns, int &digit) {
  digit = -1;
  // patternVariance for every entry, with what all entries share worked out
  // once: the runs' total and, per module count, the module width and the
  // single-element limit; an entry is dropped as soon as its deviation
  // cannot beat the best one so far.
  const std::size_t n = counters.size();
  std::int64_t total = 0;
  for (const std::int32_t counter : counters)
    total += counter;
  int bestVariance = MAX_AVG_VARIANCE;
  std::int64_t cachedLength = -1;
  std::int64_t unitBarWidth = 0;
  std::int64_t limit = 0;
  const auto tryEntry = [&](std::size_t i) {
    const TPattern &pattern = patterns[i];
    if (pattern.size() < n || n == 0)
      return;
    std::int64_t patternLength = 0;
    for (std::size_t k = 0; k < n; ++k)
      patternLength += pattern[k];
    if (total < patternLength || patternLength <= 0)
      return;
    if (patternLength != cachedLength) {
      cachedLength = patternLength;
      unitBarWidth = (total << VARIANCE_SHIFT) / patternLength;
      limit = (MAX_INDIVIDUAL_VARIANCE * unitBarWidth) >> VARIANCE_SHIFT;
    }
    // A variance below bestVariance needs a summed deviation below this.
    const std::int64_t bound = static_cast<std::int64_t>(bestVariance) * total;
    std::int64_t totalVariance = 0;
    bool match = true;
    for (std::size_t k = 0; k < n && match; ++k) {
      const std::int64_t counter = static_cast<std::int64_t>(counters[k]) << VARIANCE_SHIFT;
      const std::int64_t scaled = pattern[k] * unitBarWidth;
      const std::int64_t variance = counter > scaled ? counter - scaled : scaled - counter;
      totalVariance += variance;
      match = variance <= limit && totalVariance < bound;
    }
    if (match) {
      bestVariance = static_cast<int>(totalVariance / total);
      digit = static_cast<int>(i);
    }
  };
  // The digit tables hold four runs of 1 to 4 modules, seven in all: only
  // entries whose every run lies within the single-element limit of its
  // counter can match, and those are found from the runs' module counts at
  // once (runs through text or noise mostly match none); they are tried in
  // table order as below.
  const TDigitIndex *index = n == 4 ? digitIndex(patterns) : nullptr;
  if (index != nullptr) {
    const std::int64_t unit = (total << VARIANCE_SHIFT) / 7;
    const std::int64_t slack = (MAX_INDIVIDUAL_VARIANCE * unit) >> VARIANCE_SHIFT;
    // A run fits m modules when m * unit lies within the slack of it: m
    // from the first multiple of unit at or above counter - slack to the
    // last at or below counter + slack.
    std::uint32_t candidates = unit > 0 ? ~std::uint32_t{0} : 0;
    for (std::size_t k = 0; k < 4 && candidates != 0; ++k) {
      const std::int64_t counter = static_cast<std::int64_t>(counters[k]) << VARIANCE_SHIFT;
      const std::int64_t below = counter - slack;
      const std::int64_t fewest =
          below > 0 ? std::max<std::int64_t>(1, (below + unit - 1) / unit) : 1;
      const std::int64_t most = std::min<std::int64_t>(4, (counter + slack) / unit);
      std::uint32_t fitting = 0;
      for (std::int64_t modules = fewest; modules <= most; ++modules)
        fitting |= (*index)[k][static_cast<std::size_t>(modules)];
      candidates &= fitting;
    }
    for (std::size_t i = 0; candidates != 0 && i < patterns.size(); ++i, candidates >>= 1)
      if ((candidates & 1U) != 0)
        tryEntry(i);
    return digit >= 0;
  }
  for (std::size_t i = 0; i < patterns.size(); ++i)
    tryEntry(i);
  return digit >= 0;
}

bool TUPCEANReader::standardCheckDigitValid(const std::string &text) {
  const int length = static_cast<int>(text.size());
  if (length == 0)
    return false;
  for (const char c : text)
    if (c < '0' || c > '9')
      return false;
  int sum = 0;
  for (int i = length - 2; i >= 0; i -= 2)
    sum += text[static_cast<std::size_t>(i)] - '0';
  sum *= 3;
  for (int i = length - 1; i >= 0; i -= 2)
    sum += text[static_cast<std::size_t>(i)] - '0';
  return sum % 10 == 0;
}

namespace {

// Work number of the start guards kept with a row's runs.
constexpr int START_GUARDS_WORK = 1;

} // namespace

// While a pass runs, the reader keeps the start guards it finds on each row
// with the row's runs and uses those the other UPC/EAN readers left there.
class TUPCEANReader::TNotesScope {
public:
  explicit TNotesScope(TUPCEANReader &reader) : FReader(reader), FPrevious(reader.FKeepsNotes) {
    reader.FKeepsNotes = true;
  }
  ~TNotesScope() { FReader.FKeepsNotes = FPrevious; }
  TNotesScope(const TNotesScope &) = delete;
  TNotesScope &operator=(const TNotesScope &) = delete;

private:
  TUPCEANReader &FReader;
  bool FPrevious;
};

std::unique_ptr<TReadResult> TUPCEANReader::decodePass(TBinaryBitmap &image,
                                                       const TDecodeHints *hints, TReadPass pass) {
  const TNotesScope notesScope(*this);
  return TOneDReader::decodePass(image, hints, pass);
}

TReadResults TUPCEANReader::decodeMultiplePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                               TReadPass pass) {
  const TNotesScope notesScope(*this);
  return TOneDReader::decodeMultiplePass(image, hints, pass);
}

bool TUPCEANReader::readsSlantedLines(const TDecodeHints *hints) const {
  // A slanted line often crosses the symbol but misses its shorter add-on;
  // where add-on lengths are restricted the attempt is not made.
  return TOneDReader::readsSlantedLines(hints) &&
         !HasHint(hints, TDecodeHintType::ALLOWED_EAN_EXTENSIONS);
}

std::unique_ptr<TReadResult> TUPCEANReader::decodeRow(int rowNumber, const IBitArray &row,
                                                      const TRowRuns &runs,
                                                      const TDecodeHints *hints) {
  FAddOnPlace.reset();
  if (FKeepsNotes) {
    // The same guards in the same order as below, each tried only when
    // enough digits follow it for this reader's symbols.
    const std::vector<int> &guards = startGuards(runs);
    const int needed = leftDigitsNeeded();
    for (std::size_t i = 0; i + GUARD_NOTES <= guards.size(); i += GUARD_NOTES) {
      if (guards[i + 2] < needed || (guards[i + 3] >= 0 && !leftParitiesPossible(guards[i + 3])))
        continue;
      if (auto result = DoDecodeRow(rowNumber, row, TGuardRange{guards[i], guards[i + 1]}, hints))
        return result;
    }
    return nullptr;
  }
  auto startGuardRange = findStartGuardPattern(runs);
  while (startGuardRange) {
    if (auto result = DoDecodeRow(rowNumber, row, *startGuardRange, hints))
      return result;
    startGuardRange = findStartGuardPatternFrom(runs, (*startGuardRange)[1]);
  }
  return nullptr;
}

const std::vector<int> &TUPCEANReader::startGuards(const TRowRuns &runs) {
  if (const std::vector<int> *kept = runs.Notes(START_GUARDS_WORK))
    return *kept;
  std::vector<int> guards;
  std::vector<std::int32_t> counters(4, 0);
  for (auto guard = findStartGuardPattern(runs); guard;
       guard = findStartGuardPatternFrom(runs, (*guard)[1])) {
    // The digits after the guard, run for run as decodeSixParityDigits
    // reads them: a digit that matches no entry of sets A and B matches
    // none of set A either, and the runs of each digit do not depend on
    // which entry the digits before it matched.
    // The set-B mask is the one decodeSixParityDigits gives.
    int digits = 0;
    int parities = 0;
    int run = runs.RunAt((*guard)[1]);
    while (digits < 6 && run < runs.Count()) {
      int match = -1;
      if (!recordRuns(runs, run, counters) || !matchDigit(counters, SET_AB_PATTERNS(), match))
        break;
      if (match >= 10)
        parities |= 1 << (5 - digits);
      run += 4;
      ++digits;
    }
    if (digits < 6) {
      parities = -1;
      if (run >= runs.Count())
        digits = 6; // the row ends: no digit failed
    }
    guards.insert(guards.end(), {(*guard)[0], (*guard)[1], digits, parities});
  }
  return runs.KeepNotes(START_GUARDS_WORK, std::move(guards));
}

std::optional<TGuardRange> TUPCEANReader::readEndGuard(const IBitArray &row, int endStart) {
  return findGuardPattern(row, endStart, false, GUARD_PATTERN());
}

int TUPCEANReader::noteDigit(const std::vector<std::int32_t> &counters,
                             const TPatternTable &patterns, int match) {
  const int width = std::accumulate(counters.begin(), counters.end(), 0);
  FDigitWidths.push_back(width);
  FDigitVariances.push_back(patternVariance(counters, patterns[static_cast<std::size_t>(match)],
                                            MAX_INDIVIDUAL_VARIANCE));
  return width;
}

bool TUPCEANReader::digitWidthsConsistent() const {
  // Neighbouring digits differ in width by at most a third: room for
  // perspective, a curved surface and a pixel of rounding, none for runs of
  // another size.
  constexpr int MAX_RATIO_PERCENT = 133;
  for (std::size_t i = 1; i < FDigitWidths.size(); ++i) {
    const int a = FDigitWidths[i - 1];
    const int b = FDigitWidths[i];
    if (std::max(a, b) * 100 > MAX_RATIO_PERCENT * std::min(a, b))
      return false;
  }
  return true;
}

float TUPCEANReader::moduleWidth() const {
  const int total = std::accumulate(FDigitWidths.begin(), FDigitWidths.end(), 0);
  return FDigitWidths.empty()
             ? 0.0f
             : static_cast<float>(total) / static_cast<float>(7 * FDigitWidths.size());
}

bool TUPCEANReader::widthFits(int width, int modules, float module) {
  // Half the expected width either way, and a pixel for rounding: blur moves
  // the outer edges of a group of bars, never by half its width.
  const float expected = static_cast<float>(modules) * module;
  return std::abs(static_cast<float>(width) - expected) <= 0.5f * expected + 1.0f;
}

bool TUPCEANReader::quietBefore(const IBitArray &row, int start, float width) {
  const int from = std::max(0, start - static_cast<int>(width));
  return from >= start || row.isRange(from, start, false);
}

bool TUPCEANReader::quietAfter(const IBitArray &row, int end, float width) {
  const int to = end + static_cast<int>(width);
  return to <= row.Size() && row.isRange(end, to, false);
}

bool TUPCEANReader::lastReadStandsAlone() const {
  // Six or eight digits with their check digit are too little to trust one
  // row, however cleanly its digits match: a UPC-E symbol whose digits a
  // noisy row turned into others that pass the check (through the parities
  // of six digits) looked as clean as the right read. Only the thirteen
  // digits of EAN-13 and UPC-A, their first digit checked by parities as
  // well, stand alone.
  if (BarcodeFormat() == TBarcodeFormat::UPC_E || BarcodeFormat() == TBarcodeFormat::EAN_8)
    return false;
  if (FDigitVariances.empty())
    return false;
  const int total = std::accumulate(FDigitVariances.begin(), FDigitVariances.end(), 0);
  return total <= MAX_ALONE_MEAN_VARIANCE * static_cast<int>(FDigitVariances.size());
}

bool TUPCEANReader::addOnAt(int rowNumber, const IBitArray &row, const TAddOnPlace &place,
                            std::string_view text) {
  // The symbol's end moves by a module or two between rows of a tilted
  // label: the look starts a little before it.
  const int slack = static_cast<int>(2.0f * place.module) + 1;
  const int from = std::max(0, place.symbolEnd - slack);
  const int maxGap = static_cast<int>(ADD_ON_MAX_GAP_MODULES * place.module) + 2 * slack;
  const auto addOn = extensionReader->decodeRow(rowNumber, row, from, maxGap,
                                                TRAILING_QUIET_ZONE_MODULES * place.module);
  return addOn && addOn->text() == text;
}

bool TUPCEANReader::verifyCheckDigit(const std::string &s) {
  return standardCheckDigitValid(s);
}

std::unique_ptr<TReadResult> TUPCEANReader::DoDecodeRow(int rowNumber, const IBitArray &row,
                                                        const TGuardRange &startGuardRange,
                                                        const TDecodeHints *hints) {
  const TResultPointCallback callback = HintCallback(hints);
  const auto y = static_cast<float>(rowNumber);

  decodeRowStringBuffer.clear();
  FAddOnPlace.reset();
  FDigitWidths.clear();
  FDigitVariances.clear();
  const int endStart = DecodeMiddle(row, startGuardRange, decodeRowStringBuffer);
  if (endStart < 0)
    return nullptr;
  if (callback)
    callback(TResultPointHelpers::CreateResultPoint(static_cast<float>(endStart), y));

  const auto endRange = readEndGuard(row, endStart);
  if (!endRange)
    return nullptr;
  if (callback)
    callback(TResultPointHelpers::CreateResultPoint(
        static_cast<float>(((*endRange)[0] + (*endRange)[1]) / 2), y));

  // The quiet zone after the end guard must be as wide as the guard and lie
  // inside the row. UPC-E's end guard is six modules wide: where the row's
  // end comes first (a label that fills the frame), white from the guard to
  // the row's end, over more than half the guard's width, does.
  const int end = (*endRange)[1];
  const int guardWidth = end - (*endRange)[0];
  const int quietEnd = end + guardWidth;
  const bool quietInside = quietEnd < row.Size() && row.isRange(end, quietEnd, false);
  const bool quietToRowEnd = !quietInside && BarcodeFormat() == TBarcodeFormat::UPC_E &&
                             end + guardWidth / 2 < row.Size() &&
                             row.isRange(end, row.Size(), false);
  if (!quietInside && !quietToRowEnd)
    return nullptr;

  const std::string text = decodeRowStringBuffer;
  if (text.size() < 8 || !verifyCheckDigit(text))
    return nullptr;

  const TBarcodeFormat format = BarcodeFormat();
  if (!digitWidthsConsistent())
    return nullptr;
  // Every digit is seven modules wide: the guards and quiet zones must fit
  // the module width the digits give. Rows through printed text, or through
  // bars of another symbology, find a guard-like group of runs before and
  // after digit-like ones, seldom of the same module width with white
  // around it.
  const float module = moduleWidth();
  FLastSpan = TReadSpan{startGuardRange[0], end, module};
  const int endGuardModules = format == TBarcodeFormat::UPC_E ? 6 : 3;
  if (!widthFits(startGuardRange[1] - startGuardRange[0], 3, module) ||
      !widthFits((*endRange)[1] - (*endRange)[0], endGuardModules, module) ||
      !quietBefore(row, startGuardRange[0], QUIET_ZONE_MODULES * module) ||
      !quietAfter(row, end, TRAILING_QUIET_ZONE_MODULES * module))
    return nullptr;
  TResultPointArray points{
      TResultPointHelpers::CreateResultPoint(
          static_cast<float>((startGuardRange[0] + startGuardRange[1]) / 2), y),
      TResultPointHelpers::CreateResultPoint(
          static_cast<float>(((*endRange)[0] + (*endRange)[1]) / 2), y)};
  auto result = std::make_unique<TReadResult>(text, TBytes{}, std::move(points), format);

  // The add-on starts 7 to 12 modules after the symbol (a little more is
  // allowed for a curved or tilted label) and ends in a quiet zone of its own.
  const int maxAddOnGap = static_cast<int>(ADD_ON_MAX_GAP_MODULES * module) + 1;
  if (auto extension = extensionReader->decodeRow(rowNumber, row, (*endRange)[1], maxAddOnGap,
                                                  TRAILING_QUIET_ZONE_MODULES * module)) {
    FAddOnPlace = TAddOnPlace{end, module};
    result->putMetadata(TResultMetadataType::UPC_EAN_EXTENSION,
                        TResultMetaData::CreateStringMetadata(extension->text()));
    result->putAllMetaData(extension->ResultMetaData());
    result->addResultPoints(extension->resultPoints());
    if (const auto *allowed = HintInts(hints, TDecodeHintType::ALLOWED_EAN_EXTENSIONS)) {
      const auto length = static_cast<std::int32_t>(extension->text().size());
      if (std::find(allowed->begin(), allowed->end(), length) == allowed->end())
        return nullptr;
    }
  }

  if (format == TBarcodeFormat::EAN_13 || format == TBarcodeFormat::UPC_A) {
    std::string country = eanManSupport->lookupCountryIdentifier(text);
    if (!country.empty())
      result->putMetadata(TResultMetadataType::POSSIBLE_COUNTRY,
                          TResultMetaData::CreateStringMetadata(std::move(country)));
  }
  const TResultMetaData *meta = result->ResultMetaData();
  const bool withAddOn =
      meta != nullptr && meta->ContainsKey(TResultMetadataType::UPC_EAN_EXTENSION);
  IdentifyResult(*result, TSymbologyIdentifier::upcEan(format, withAddOn));
  return result;
}

} // namespace ruvqr::OneD

namespace ruvqr::OneD {

int TUPCEANReader::decodeSixParityDigits(const IBitArray &row, int rowOffset,
                                         std::string &resultString, int &lgPatternFound) {
  std::vector<std::int32_t> &counters = digitCounters;
  std::fill(counters.begin(), counters.end(), 0);
  const int end = row.Size();
  lgPatternFound = 0;
  for (int x = 0; x < 6 && rowOffset < end; ++x) {
    int bestMatch = -1;
    if (!decodeDigit(row, counters, rowOffset, SET_AB_PATTERNS(), bestMatch))
      return -1;
    resultString += static_cast<char>('0' + bestMatch % 10);
    rowOffset += noteDigit(counters, SET_AB_PATTERNS(), bestMatch);
    if (bestMatch >= 10)
      lgPatternFound |= 1 << (5 - x);
  }
  return rowOffset;
}

} // namespace ruvqr::OneD
