#include "OneD/MultiRowScan.h"

#include "OneD/EdgeRowBinarizer.h"
#include "ResultIdentification.h"
#include "SymbologyIdentifier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace ruvqr::OneD {

std::string addOnText(const TReadResult &result) {
  if (const TResultMetaData *meta = result.ResultMetaData())
    if (const auto value = std::dynamic_pointer_cast<IStringMetadata>(
            meta->Get(TResultMetadataType::UPC_EAN_EXTENSION)))
      return value->Value();
  return {};
}

namespace {

// Blanked around a symbol found, beyond its outer points, as a share of its
// length: the outer points may lie in the middle of the start and stop
// patterns.
constexpr float kBlankMargin = 0.06f;

// Unsets the bits start .. ending - 1 (clamped to the row).
void clearRange(IBitArray &row, int start, int ending) {
  start = std::max(start, 0);
  ending = std::min(ending, row.Size());
  auto &words = row.Bits();
  for (int i = start; i < ending;) {
    const int word = i >> 5;
    const int bit = i & 31;
    const int count = std::min(32 - bit, ending - i);
    const std::uint32_t mask =
        count == 32 ? 0xFFFFFFFFU : ((std::uint32_t{1} << count) - 1U) << bit;
    words[static_cast<std::size_t>(word)] &= ~mask;
    i += count;
  }
}

// The x extent of a result's points along its row.
std::pair<float, float> xExtent(const TReadResult &result) {
  float low = 0.0f;
  float high = -1.0f;
  for (const auto &point : result.resultPoints()) {
    if (!point)
      continue;
    if (high < low) {
      low = high = point->x();
    } else {
      low = std::min(low, point->x());
      high = std::max(high, point->x());
    }
  }
  return {low, high};
}

// The share of the shorter of two stretches that they have in common.
float stretchOverlap(float a0, float a1, float b0, float b1) {
  const float common = std::min(a1, b1) - std::max(a0, b0);
  const float shorter = std::min(a1 - a0, b1 - b0);
  if (common < 0.0f)
    return 0.0f;
  return shorter > 0.0f ? common / shorter : 1.0f;
}

} // namespace

struct TMultiRowScan::THit {
  std::unique_ptr<TReadResult> result;
  std::string text;
  std::string addOn;
  TBarcodeFormat format = TBarcodeFormat::NONE;
  TRowSource source = TRowSource::Binarizer;
  int row = 0;
  float x0 = 0.0f; // image pixels
  float x1 = 0.0f;
  bool standsAlone = true;
};

struct TMultiRowScan::TSymbol {
  std::vector<THit *> hits; // in row order
  float x0 = 0.0f;
  float x1 = 0.0f;
  int distinctRows() const {
    int rows = 0;
    int last = -1;
    for (const THit *hit : hits) {
      if (rows == 0 || hit->row != last)
        ++rows;
      last = hit->row;
    }
    return rows;
  }
};

TMultiRowScan::TMultiRowScan(TOneDReader &reader, TBinaryBitmap &image, const TDecodeHints *hints)
    : FReader(reader), FImage(image), FHints(hints),
      FHintsForReversed(TOneDReader::hintsForReversed(hints, FReversedHints)) {}

TMultiRowScan::~TMultiRowScan() = default;

TLinearRow *TMultiRowScan::fetchRow(TRowSource source, int rowNumber) {
  const int width = FImage.Width();
  const int scale = source == TRowSource::Edges ? TOneDReader::EDGE_ROW_SCALE : 1;
  TLinearRow &made = FImage.CachedRow(source == TRowSource::Binarizer ? 0 : 1, rowNumber);
  if (!made.Made()) {
    auto fresh = TBitArrayHelpers::CreateBitArray(width * scale);
    bool usable = false;
    if (source == TRowSource::Binarizer) {
      if (auto blackRow = FImage.getBlackRow(rowNumber, fresh)) {
        fresh = std::move(blackRow);
        usable = true;
      }
    } else {
      TBytes luminances;
      FImage.Binarizer()->LuminanceSource()->getRow(rowNumber, luminances);
      TEdgeRowBinarizer edgeBinarizer;
      usable = edgeBinarizer.binarize(luminances.data(), width, scale, *fresh);
    }
    made.Make(usable ? std::move(fresh) : TBitArrayHelpers::CreateBitArray());
  }
  return made.Empty() ? nullptr : &made;
}

bool TMultiRowScan::fetchRow(TRowSource source, int rowNumber, IBitArray &target) {
  TLinearRow *const line = fetchRow(source, rowNumber);
  if (!line)
    return false;
  target = line->Bits(false);
  return true;
}

int TMultiRowScan::contrastAt(int rowNumber, float x0, float x1) {
  TBytes luminances;
  FImage.Binarizer()->LuminanceSource()->getRow(rowNumber, luminances);
  const int start = std::max(0, static_cast<int>(x0));
  const int ending = std::min(static_cast<int>(luminances.size()), static_cast<int>(x1) + 1);
  if (ending - start < 2)
    return 0;
  // The spread between the darkest and the lightest tenth: bars keep it
  // wide where they are smudged, noise on white paper does not.
  std::array<int, 256> histogram{};
  for (int x = start; x < ending; ++x)
    ++histogram[luminances[static_cast<std::size_t>(x)]];
  const int tenth = std::max(1, (ending - start) / 10);
  int low = 0;
  for (int seen = 0; low < 255 && (seen += histogram[static_cast<std::size_t>(low)]) < tenth;)
    ++low;
  int high = 255;
  for (int seen = 0; high > 0 && (seen += histogram[static_cast<std::size_t>(high)]) < tenth;)
    --high;
  return std::max(0, high - low);
}

void TMultiRowScan::collect(TRowSource source) {
  const int width = FImage.Width();
  const int height = FImage.Height();
  const int scale = source == TRowSource::Edges ? TOneDReader::EDGE_ROW_SCALE : 1;
  const int rowWidth = width * scale;
  const auto scaled = static_cast<float>(scale);
  IBitArray row;
  // The rows the single-symbol scan reads: the middle one and every
  // ROW_STEP-th row above and below it.
  const int middle = height >> 1;
  const int first = middle % TOneDReader::ROW_STEP;
  const std::size_t known = FHits.size();
  // The runs of the row as blanked out so far.
  TRowRuns blankedRuns;
  for (int rowNumber = first; rowNumber < height; rowNumber += TOneDReader::ROW_STEP) {
    TLinearRow *const line = fetchRow(source, rowNumber);
    if (!line)
      continue;
    row = line->Bits(false);
    // Stretches the binarizer's rows read already are not read again.
    bool blanked = false;
    for (std::size_t i = 0; i < known; ++i)
      if (FHits[i].row == rowNumber) {
        clearRange(row, static_cast<int>(FHits[i].x0 * scaled),
                   static_cast<int>(std::ceil(FHits[i].x1 * scaled)) + 1);
        blanked = true;
      }
    for (int reversed = 0; reversed < 2; ++reversed) {
      // Until a stretch is blanked out, the row and its runs are the ones
      // kept in the image.
      if (reversed && blanked)
        row.Reverse();
      else if (reversed)
        row = line->Bits(true);
      const TDecodeHints *hints = reversed ? FHintsForReversed : FHints;
      for (int found = 0; found < MAX_SYMBOLS_PER_ROW; ++found) {
        if (blanked)
          blankedRuns = TRowRuns(row);
        auto result = FReader.decodeRow(rowNumber, row,
                                        blanked ? blankedRuns : line->Runs(reversed != 0), hints);
        if (!result)
          break;
        THit hit;
        // One to three characters of a linear code are as often a stray
        // piece of text, of a blurred 2-D symbol or of other bars: such a
        // read needs white on both sides and another row that reads it too,
        // as in the one-symbol scan.
        const bool shortRead = TOneDReader::isShortRead(*result);
        hit.standsAlone = FReader.lastReadStandsAlone() && !shortRead;
        const std::optional<TOneDReader::TReadSpan> span = FReader.lastReadSpan();
        const bool quiet = TOneDReader::shortReadQuiet(*result, row, span);
        auto [low, high] = xExtent(*result);
        if (high < low)
          break; // a result without points cannot be blanked out
        // Bars under MIN_MODULE_PIXELS wide on a thresholded row merge and
        // split at random: such a read counts when the row's edges read
        // the same over the read's stretch (forwards, as rows are kept), as
        // in the one-symbol scan.
        const float forwardLow = reversed ? static_cast<float>(rowWidth) - high - 1.0f : low;
        const float forwardHigh = reversed ? static_cast<float>(rowWidth) - low - 1.0f : high;
        const bool narrowAgrees = source != TRowSource::Binarizer || !span ||
                                  span->module >= TOneDReader::MIN_MODULE_PIXELS ||
                                  readsSame(TRowSource::Edges, rowNumber, forwardLow, forwardHigh,
                                            result->text(), addOnText(*result));
        const float margin = std::max(2.0f, (high - low) * kBlankMargin);
        const int blankStart = static_cast<int>(std::floor(low - margin));
        const int blankEnd = static_cast<int>(std::ceil(high + margin)) + 1;
        clearRange(row, blankStart, blankEnd);
        blanked = true;
        if (!quiet || !narrowAgrees)
          continue;
        // Points back to forward, unscaled image coordinates.
        TResultPointArray points = result->resultPoints();
        for (auto &point : points) {
          if (!point)
            continue;
          float x = point->x();
          if (reversed)
            x = static_cast<float>(rowWidth) - x - 1.0f;
          point = TResultPointHelpers::CreateResultPoint(x / scaled, point->y());
        }
        result->setResultPoints(std::move(points));
        std::tie(low, high) = xExtent(*result);
        hit.x0 = low;
        hit.x1 = high;
        hit.row = rowNumber;
        hit.source = source;
        hit.text = result->text();
        hit.addOn = addOnText(*result);
        hit.format = result->BarcodeFormat();
        hit.result = std::move(result);
        FHits.push_back(std::move(hit));
      }
    }
  }
}

bool TMultiRowScan::connected(const TSymbol &symbol, const THit &hit) {
  const THit &last = *symbol.hits.back();
  const int gap = hit.row - last.row;
  if (gap <= 2 * TOneDReader::ROW_STEP)
    return true;
  // A row between them with little contrast there is the white between
  // two printed symbols.
  const float x0 = std::max(symbol.x0, hit.x0);
  const float x1 = std::min(symbol.x1, hit.x1);
  const int needed = std::min(contrastAt(last.row, x0, x1), contrastAt(hit.row, x0, x1)) * 2 / 5;
  for (int between = last.row + TOneDReader::ROW_STEP; between < hit.row;
       between += TOneDReader::ROW_STEP)
    if (contrastAt(between, x0, x1) < needed)
      return false;
  return true;
}

bool TMultiRowScan::readsSame(TRowSource source, int rowNumber, float x0, float x1,
                              const std::string &text, const std::string &addOn) {
  IBitArray row;
  if (!fetchRow(source, rowNumber, row))
    return false;
  // Only the stretch of the read: other symbols of the row do not answer.
  const auto scaled =
      static_cast<float>(source == TRowSource::Edges ? TOneDReader::EDGE_ROW_SCALE : 1);
  const float margin = std::max(2.0f, (x1 - x0) * 0.15f);
  clearRange(row, 0, static_cast<int>((x0 - margin) * scaled));
  clearRange(row, static_cast<int>((x1 + margin) * scaled) + 1, row.Size());
  for (int reversed = 0; reversed < 2; ++reversed) {
    if (reversed)
      row.Reverse();
    const auto again = FReader.decodeRow(rowNumber, row, FHintsForReversed);
    if (again && again->text() == text && addOnText(*again) == addOn)
      return true;
  }
  return false;
}

bool TMultiRowScan::confirmed(const THit &hit) {
  const int height = FImage.Height();
  bool anyNeighbour = false;
  for (const int offset : TOneDReader::SECOND_ROW_OFFSETS) {
    const int other = hit.row + offset;
    if (other < 0 || other >= height)
      continue;
    anyNeighbour = true;
    if (readsSame(hit.source, other, hit.x0, hit.x1, hit.text, hit.addOn))
      return true;
  }
  return !anyNeighbour;
}

bool TMultiRowScan::lengthsAgree(const TSymbol &symbol) {
  constexpr float tolerance = TOneDReader::END_EARLY_TOLERANCE;
  for (std::size_t i = 0; i < symbol.hits.size(); ++i)
    for (std::size_t j = i + 1; j < symbol.hits.size(); ++j) {
      const THit &a = *symbol.hits[i];
      const THit &b = *symbol.hits[j];
      if (a.row != b.row && std::fabs((a.x1 - a.x0) - (b.x1 - b.x0)) <= tolerance)
        return true;
    }
  // The rows next to the first one, cut to its stretch.
  const THit &hit = *symbol.hits.front();
  const int height = FImage.Height();
  const auto scaled =
      static_cast<float>(hit.source == TRowSource::Edges ? TOneDReader::EDGE_ROW_SCALE : 1);
  IBitArray row;
  for (const int offset : TOneDReader::SECOND_ROW_OFFSETS) {
    const int other = hit.row + offset;
    if (other < 0 || other >= height || !fetchRow(hit.source, other, row))
      continue;
    const float margin = std::max(2.0f, (hit.x1 - hit.x0) * 0.15f);
    clearRange(row, 0, static_cast<int>((hit.x0 - margin) * scaled));
    clearRange(row, static_cast<int>((hit.x1 + margin) * scaled) + 1, row.Size());
    for (int reversed = 0; reversed < 2; ++reversed) {
      if (reversed)
        row.Reverse();
      const auto again = FReader.decodeRow(other, row, FHintsForReversed);
      if (!again || again->text() != hit.text)
        continue;
      const auto [low, high] = xExtent(*again);
      if (high >= low && std::fabs((high - low) / scaled - (hit.x1 - hit.x0)) <= tolerance)
        return true;
    }
  }
  return false;
}

std::unique_ptr<TReadResult> TMultiRowScan::addOnOnEdges(const TSymbol &symbol) {
  const THit &hit = *symbol.hits[symbol.hits.size() / 2];
  if (!FReader.readsAddOns() || hit.source != TRowSource::Binarizer)
    return nullptr;
  const int height = FImage.Height();
  const auto scaled = static_cast<float>(TOneDReader::EDGE_ROW_SCALE);
  // The add-on follows within ADD_ON_MAX_GAP_MODULES of the symbol and is
  // at most 47 modules long: under 0.7 of an EAN-13's 95 modules (the
  // stretch runs between the guards' middles), more of the shorter ones.
  const float margin = std::max(2.0f, (hit.x1 - hit.x0) * 0.15f);
  const float x0 = hit.x0 - margin;
  const float x1 = hit.x1 + (hit.x1 - hit.x0) * 1.2f;
  std::unique_ptr<TReadResult> first;
  IBitArray row;
  for (const int offset : TOneDReader::EDGE_ADD_ON_ROW_OFFSETS) {
    const int other = hit.row + offset;
    if (other < 0 || other >= height || !fetchRow(TRowSource::Edges, other, row))
      continue;
    clearRange(row, 0, static_cast<int>(x0 * scaled));
    clearRange(row, static_cast<int>(x1 * scaled) + 1, row.Size());
    for (int reversed = 0; reversed < 2; ++reversed) {
      if (reversed)
        row.Reverse();
      auto again = FReader.decodeRow(other, row, FHintsForReversed);
      if (!again || again->text() != hit.text || addOnText(*again).empty())
        continue;
      if (!first) {
        first = std::move(again);
      } else if (addOnText(*again) == addOnText(*first)) {
        return first;
      }
      break;
    }
  }
  return nullptr;
}

std::unique_ptr<TReadResult> TMultiRowScan::finish(TSymbol &symbol) {
  if (FReader.readsMayEndEarly() && !lengthsAgree(symbol))
    return nullptr;
  const bool needsTwo =
      FReader.needsSecondRow() || TOneDReader::isShortRead(*symbol.hits.front()->result);
  // The add-on: the one read on most rows; one that needs a second row and
  // was read on one only does not count.
  std::map<std::string, int> rowsPerAddOn;
  for (const THit *hit : symbol.hits)
    ++rowsPerAddOn[hit->addOn];
  std::string addOn;
  int addOnRows = 0;
  for (const auto &[text, rows] : rowsPerAddOn)
    if (!text.empty() && rows > addOnRows) {
      addOn = text;
      addOnRows = rows;
    }
  const bool distinctRows = symbol.distinctRows() >= 2;
  if (needsTwo && !distinctRows) {
    // One row only: the reader's own verdict, else a neighbouring row.
    THit &only = *symbol.hits.front();
    const bool standsAlone = std::any_of(symbol.hits.begin(), symbol.hits.end(),
                                         [](const THit *hit) { return hit->standsAlone; });
    if (!standsAlone && !confirmed(only))
      return nullptr;
    if (!addOn.empty() && !confirmed(only))
      addOn.clear();
  } else if (needsTwo && addOnRows < 2 && !addOn.empty()) {
    addOn.clear();
  }
  // The hit to report: one with the chosen add-on, nearest the middle row.
  std::vector<THit *> chosen;
  for (THit *hit : symbol.hits)
    if (hit->addOn == addOn)
      chosen.push_back(hit);
  std::unique_ptr<TReadResult> result;
  if (addOn.empty())
    result = addOnOnEdges(symbol);
  if (result) {
    // Its points are set below, from the symbol's hits.
  } else if (!chosen.empty()) {
    result = std::move(chosen[chosen.size() / 2]->result);
  } else {
    // Every row read an add-on that does not count: the symbol without it.
    const TReadResult &withAddOn = *symbol.hits[symbol.hits.size() / 2]->result;
    result = std::make_unique<TReadResult>(withAddOn.text(), withAddOn.rawBytes(),
                                           TResultPointArray{}, withAddOn.BarcodeFormat());
    if (const TResultMetaData *meta = withAddOn.ResultMetaData())
      if (auto country = meta->Get(TResultMetadataType::POSSIBLE_COUNTRY))
        result->putMetadata(TResultMetadataType::POSSIBLE_COUNTRY, std::move(country));
    IdentifyResult(*result, TSymbologyIdentifier::upcEan(withAddOn.BarcodeFormat(), false));
  }
  if (!result)
    return nullptr;
  const THit &top = *symbol.hits.front();
  const THit &bottom = *symbol.hits.back();
  const auto point = [](float x, int y) {
    return TResultPointHelpers::CreateResultPoint(x, static_cast<float>(y));
  };
  if (top.row != bottom.row)
    result->setResultPoints({point(top.x0, top.row), point(bottom.x0, bottom.row),
                             point(bottom.x1, bottom.row), point(top.x1, top.row)});
  else
    result->setResultPoints({point(top.x0, top.row), point(top.x1, top.row)});
  return result;
}

TReadResults TMultiRowScan::scan() {
  TReadResults results;
  if (FImage.Width() < 1 || FImage.Height() < 1)
    return results;
  collect(TRowSource::Binarizer);
  collect(TRowSource::Edges);

  // Hits into printed symbols, top row first.
  std::vector<THit *> ordered;
  for (THit &hit : FHits)
    ordered.push_back(&hit);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const THit *a, const THit *b) { return a->row < b->row; });
  std::vector<TSymbol> symbols;
  for (THit *hit : ordered) {
    TSymbol *home = nullptr;
    for (TSymbol &symbol : symbols) {
      const THit &last = *symbol.hits.back();
      if (last.format != hit->format || last.text != hit->text ||
          stretchOverlap(symbol.x0, symbol.x1, hit->x0, hit->x1) < 0.5f)
        continue;
      if ((home == nullptr || last.row > home->hits.back()->row) && connected(symbol, *hit))
        home = &symbol;
    }
    if (home == nullptr) {
      symbols.push_back({{hit}, hit->x0, hit->x1});
      continue;
    }
    home->hits.push_back(hit);
    home->x0 = std::min(home->x0, hit->x0);
    home->x1 = std::max(home->x1, hit->x1);
  }

  // A stretch read on more rows wins over another text read there on fewer
  // (a misread row).
  std::vector<TSymbol *> byRows;
  for (TSymbol &symbol : symbols)
    byRows.push_back(&symbol);
  std::stable_sort(byRows.begin(), byRows.end(), [](const TSymbol *a, const TSymbol *b) {
    return a->distinctRows() > b->distinctRows();
  });
  std::vector<const TSymbol *> kept;
  for (TSymbol *symbol : byRows) {
    const int top = symbol->hits.front()->row - TOneDReader::ROW_STEP;
    const int bottom = symbol->hits.back()->row + TOneDReader::ROW_STEP;
    const THit &first = *symbol->hits.front();
    const bool covered = std::any_of(kept.begin(), kept.end(), [&](const TSymbol *other) {
      const bool overlaps = stretchOverlap(symbol->x0, symbol->x1, other->x0, other->x1) >= 0.5f;
      if (other->hits.front()->row - TOneDReader::ROW_STEP <= bottom &&
          other->hits.back()->row + TOneDReader::ROW_STEP >= top && overlaps)
        return true;
      // Rows above or below a turned symbol cross only part of it and may
      // read a piece of its text (an ITF row gives any even number of
      // digits): a text of the same format held in the longer one, over
      // the same stretch and within a symbol's length of its rows, is that
      // piece.
      const THit &theirs = *other->hits.front();
      const float reach = other->x1 - other->x0;
      return overlaps && first.format == theirs.format && first.text != theirs.text &&
             theirs.text.find(first.text) != std::string::npos &&
             static_cast<float>(other->hits.front()->row) - reach <= static_cast<float>(bottom) &&
             static_cast<float>(other->hits.back()->row) + reach >= static_cast<float>(top);
    });
    if (covered)
      continue;
    if (auto result = finish(*symbol)) {
      results.push_back(std::move(result));
      kept.push_back(symbol);
    }
  }
  return results;
}

} // namespace ruvqr::OneD
