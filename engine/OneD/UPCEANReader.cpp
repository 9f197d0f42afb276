#include "OneD/UPCEANReader.h"

#include <algorithm>
#include <numeric>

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
  const int n = static_cast<int>(pattern.size());
  std::vector<std::int32_t> counters(pattern.size(), 0);
  const int width = row.Size();
  rowOffset = whiteFirst ? row.getNextUnset(rowOffset) : row.getNextSet(rowOffset);
  if (rowOffset >= width)
    return std::nullopt;
  bool isWhite = whiteFirst;
  int counterPosition = 0;
  int patternStart = rowOffset;
  for (int x = rowOffset; x < width; ++x) {
    if (row.GetBit(x) != isWhite) {
      ++counters[static_cast<std::size_t>(counterPosition)];
      continue;
    }
    if (counterPosition == n - 1) {
      if (patternVariance(counters, pattern, MAX_INDIVIDUAL_VARIANCE) < MAX_AVG_VARIANCE)
        return TGuardRange{patternStart, x};
      patternStart += counters[0] + counters[1];
      std::copy(counters.begin() + 2, counters.end(), counters.begin());
      counters[static_cast<std::size_t>(n - 2)] = 0;
      counters[static_cast<std::size_t>(n - 1)] = 0;
      --counterPosition;
    } else {
      ++counterPosition;
    }
    counters[static_cast<std::size_t>(counterPosition)] = 1;
    isWhite = !isWhite;
  }
  return std::nullopt;
}

std::optional<TGuardRange> TUPCEANReader::findStartGuardPattern(const IBitArray &row) {
  return findStartGuardPatternFrom(row, 0);
}

std::optional<TGuardRange> TUPCEANReader::findStartGuardPatternFrom(const IBitArray &row,
                                                                    int rowOffset) {
  int nextStart = rowOffset;
  for (;;) {
    const auto startRange = findGuardPattern(row, nextStart, false, GUARD_PATTERN());
    if (!startRange)
      return std::nullopt;
    const int start = (*startRange)[0];
    nextStart = (*startRange)[1];
    // The quiet zone before the guard must be at least as wide as the guard.
    const int quietStart = start - (nextStart - start);
    if (quietStart >= 0 && row.isRange(quietStart, start, false))
      return startRange;
  }
}

bool TUPCEANReader::decodeDigit(const IBitArray &row, std::vector<std::int32_t> &counters,
                                int rowOffset, const TPatternTable &patterns, int &digit) {
  digit = -1;
  if (!recordPattern(row, rowOffset, counters))
    return false;
  int bestVariance = MAX_AVG_VARIANCE;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    const int variance = patternVariance(counters, patterns[i], MAX_INDIVIDUAL_VARIANCE);
    if (variance < bestVariance) {
      bestVariance = variance;
      digit = static_cast<int>(i);
    }
  }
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

std::unique_ptr<TReadResult> TUPCEANReader::decodeRow(int rowNumber, IBitArray &row,
                                                      const TDecodeHints *hints) {
  auto startGuardRange = findStartGuardPattern(row);
  while (startGuardRange) {
    if (auto result = DoDecodeRow(rowNumber, row, *startGuardRange, hints))
      return result;
    startGuardRange = findStartGuardPatternFrom(row, (*startGuardRange)[1]);
  }
  return nullptr;
}

std::optional<TGuardRange> TUPCEANReader::readEndGuard(const IBitArray &row, int endStart) {
  return findGuardPattern(row, endStart, false, GUARD_PATTERN());
}

int TUPCEANReader::noteDigitWidth(const std::vector<std::int32_t> &counters) {
  const int width = std::accumulate(counters.begin(), counters.end(), 0);
  FDigitWidths.push_back(width);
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

bool TUPCEANReader::verifyCheckDigit(const std::string &s) { return standardCheckDigitValid(s); }

std::unique_ptr<TReadResult> TUPCEANReader::DoDecodeRow(int rowNumber, const IBitArray &row,
                                                        const TGuardRange &startGuardRange,
                                                        const TDecodeHints *hints) {
  const TResultPointCallback callback = HintCallback(hints);
  const auto y = static_cast<float>(rowNumber);

  decodeRowStringBuffer.clear();
  FDigitWidths.clear();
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
  // inside the row.
  const int end = (*endRange)[1];
  const int quietEnd = end + (end - (*endRange)[0]);
  if (quietEnd >= row.Size() || !row.isRange(end, quietEnd, false))
    return nullptr;

  const std::string text = decodeRowStringBuffer;
  if (text.size() < 8 || !verifyCheckDigit(text))
    return nullptr;

  const TBarcodeFormat format = BarcodeFormat();
  if (!digitWidthsConsistent())
    return nullptr;
  TResultPointArray points{
      TResultPointHelpers::CreateResultPoint(
          static_cast<float>((startGuardRange[0] + startGuardRange[1]) / 2), y),
      TResultPointHelpers::CreateResultPoint(
          static_cast<float>(((*endRange)[0] + (*endRange)[1]) / 2), y)};
  auto result = std::make_unique<TReadResult>(text, TBytes{}, std::move(points), format);

  if (auto extension = extensionReader->decodeRow(rowNumber, row, (*endRange)[1])) {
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
  return result;
}

} // namespace ruvqr::OneD
