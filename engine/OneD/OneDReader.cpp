#include "OneD/OneDReader.h"

#include "OneD/AveragedRowScan.h"
#include "OneD/EdgeRowBinarizer.h"
#include "OneD/MultiRowScan.h"
#include "OneD/SlantedLineScan.h"
#include "ResultIdentification.h"
#include "SymbologyIdentifier.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ruvqr::OneD {

namespace {

// Turns the metadata and points of a result found on the image turned 90
// degrees counter-clockwise back into the upright image's terms.
void unrotateResult(TReadResult &result, int rotatedHeight) {
  int orientation = 270;
  if (const TResultMetaData *meta = result.ResultMetaData()) {
    if (const auto value = std::dynamic_pointer_cast<IIntegerMetadata>(
            meta->Get(TResultMetadataType::ORIENTATION)))
      orientation = (value->Value() + 270) % 360;
  }
  result.putMetadata(TResultMetadataType::ORIENTATION,
                     TResultMetaData::CreateIntegerMetadata(orientation));
  TResultPointArray points = result.resultPoints();
  for (auto &point : points) {
    if (point)
      point = TResultPointHelpers::CreateResultPoint(
          static_cast<float>(rotatedHeight) - point->y() - 1.0f, point->x());
  }
  result.setResultPoints(std::move(points));
}

// The same result without its add-on: text, format, the symbol's two points
// and its country.
std::unique_ptr<TReadResult> withoutAddOn(const TReadResult &result) {
  TResultPointArray points = result.resultPoints();
  if (points.size() > 2)
    points.resize(2);
  auto stripped = std::make_unique<TReadResult>(result.text(), result.rawBytes(), std::move(points),
                                                result.BarcodeFormat());
  if (const TResultMetaData *meta = result.ResultMetaData())
    if (auto country = meta->Get(TResultMetadataType::POSSIBLE_COUNTRY))
      stripped->putMetadata(TResultMetadataType::POSSIBLE_COUNTRY, std::move(country));
  IdentifyResult(*stripped, TSymbologyIdentifier::upcEan(result.BarcodeFormat(), false));
  return stripped;
}

} // namespace

bool TOneDReader::rotationAllowed(const TBinaryBitmap &image, const TDecodeHints *hints) {
  return HasHint(hints, TDecodeHintType::TRY_HARDER) &&
         !HasHint(hints, TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION) && image.RotateSupported();
}

std::unique_ptr<TReadResult> TOneDReader::decode(TBinaryBitmap &image, const TDecodeHints *hints) {
  if (auto result = decodePass(image, hints, TReadPass::Plain))
    return result;
  return decodePass(image, hints, TReadPass::Retries);
}

bool TOneDReader::readsSlantedLines(const TDecodeHints *hints) const {
  return HasHint(hints, TDecodeHintType::TRY_HARDER) &&
         !HasHint(hints, TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
}

std::unique_ptr<TReadResult> TOneDReader::decodePass(TBinaryBitmap &image,
                                                     const TDecodeHints *hints, TReadPass pass) {
  if (pass == TReadPass::Plain)
    return scanRows(image, hints, TRowSource::Binarizer);
  if (pass == TReadPass::LastLook)
    return HasHint(hints, TDecodeHintType::TRY_HARDER)
               ? TAveragedRowScan(*this, image, hints).scan()
               : nullptr;
  if (auto result = decodeRetries(image, hints))
    return result;
  if (!readsSlantedLines(hints))
    return nullptr;
  return TSlantedLineScan(*this, image, hints, slantedLineSpacing()).scan();
}

std::unique_ptr<TReadResult> TOneDReader::decodeRetries(TBinaryBitmap &image,
                                                        const TDecodeHints *hints) {
  // The turned image is shared by all readers of this bitmap, with its rows.
  TBinaryBitmap *rotated =
      rotationAllowed(image, hints) ? &image.CachedRotation() : nullptr;
  if (rotated) {
    if (auto result = scanRows(*rotated, hints, TRowSource::Binarizer)) {
      unrotateResult(*result, rotated->Height());
      return result;
    }
  }
  if (auto result = scanRows(image, hints, TRowSource::Edges))
    return result;
  if (rotated) {
    if (auto result = scanRows(*rotated, hints, TRowSource::Edges)) {
      unrotateResult(*result, rotated->Height());
      return result;
    }
  }
  return nullptr;
}

TReadResults TOneDReader::decodeMultiple(TBinaryBitmap &image, const TDecodeHints *hints) {
  TReadResults results = decodeMultiplePass(image, hints, TReadPass::Plain);
  for (auto &result : decodeMultiplePass(image, hints, TReadPass::Retries))
    results.push_back(std::move(result));
  return results;
}

TReadResults TOneDReader::decodeMultiplePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                             TReadPass pass) {
  if (pass == TReadPass::Plain)
    return TMultiRowScan(*this, image, hints).scan();
  TReadResults results;
  if (pass == TReadPass::LastLook) {
    // Only in an image where nothing was read so far.
    if (HasHint(hints, TDecodeHintType::TRY_HARDER) && image.KnownOutlines().empty())
      if (auto result = TAveragedRowScan(*this, image, hints).scan())
        results.push_back(std::move(result));
    return results;
  }
  if (rotationAllowed(image, hints)) {
    TBinaryBitmap &rotated = image.CachedRotation();
    for (auto &result : TMultiRowScan(*this, rotated, hints).scan()) {
      unrotateResult(*result, rotated.Height());
      results.push_back(std::move(result));
    }
  }
  if (results.empty() && readsSlantedLines(hints))
    if (auto slanted = TSlantedLineScan(*this, image, hints, slantedLineSpacing()).scan())
      results.push_back(std::move(slanted));
  return results;
}

std::unique_ptr<TReadResult> TOneDReader::scanRows(TBinaryBitmap &image, const TDecodeHints *hints,
                                                   TRowSource source) {
  const int width = image.Width();
  const int height = image.Height();
  if (width < 1 || height < 1)
    return nullptr;
  // Edge rows carry four bits per pixel (edges to a quarter of a pixel):
  // bars one pixel wide keep their proportions to a quarter of a module.
  const int scale = source == TRowSource::Edges ? EDGE_ROW_SCALE : 1;
  const int rowWidth = width * scale;

  std::unique_ptr<TDecodeHints> reversedHints;
  const TDecodeHints *const hintsForReversed = TOneDReader::hintsForReversed(hints, reversedHints);

  TEdgeRowBinarizer edgeBinarizer;
  TBytes luminances;
  const std::shared_ptr<TLuminanceSource> &luminanceSource = image.Binarizer()->LuminanceSource();
  // Row `rowNumber` from `from`; nullptr when it cannot be produced or
  // holds nothing worth reading. Each row is made once per bitmap, with its
  // runs, and kept there for the other readers.
  const auto fetchRowFrom = [&](TRowSource from, int rowNumber) -> TLinearRow * {
    const int kind = from == TRowSource::Binarizer ? 0 : 1;
    TLinearRow &made = image.CachedRow(kind, rowNumber);
    if (!made.Made()) {
      bool usable = false;
      std::shared_ptr<IBitArray> fresh;
      if (from == TRowSource::Binarizer) {
        fresh = TBitArrayHelpers::CreateBitArray(width);
        if (auto blackRow = image.getBlackRow(rowNumber, fresh)) {
          fresh = std::move(blackRow);
          usable = true;
        }
      } else {
        fresh = TBitArrayHelpers::CreateBitArray(width * EDGE_ROW_SCALE);
        luminanceSource->getRow(rowNumber, luminances);
        usable = edgeBinarizer.binarize(luminances.data(), width, EDGE_ROW_SCALE, *fresh);
      }
      made.Make(usable ? std::move(fresh) : TBitArrayHelpers::CreateBitArray());
    }
    return made.Empty() ? nullptr : &made;
  };
  const auto fetchRow = [&](int rowNumber) { return fetchRowFrom(source, rowNumber); };
  // The row read forwards or backwards.
  const auto readRow = [&](int rowNumber, TLinearRow &line, bool reversed,
                           const TDecodeHints *rowHints) {
    return decodeRow(rowNumber, line.Bits(reversed), line.Runs(reversed), rowHints);
  };
  // A read of modules under MIN_MODULE_PIXELS on a binarizer row counts
  // when the same row, binarized from its edges, reads the same text, add-on
  // included, in either direction.
  const auto edgesAgree = [&](int rowNumber, const TReadResult &result) {
    TLinearRow *const edgeRow = fetchRowFrom(TRowSource::Edges, rowNumber);
    if (!edgeRow)
      return false;
    for (int reversed = 0; reversed < 2; ++reversed) {
      const auto again = readRow(rowNumber, *edgeRow, reversed != 0, hintsForReversed);
      if (again && again->text() == result.text() && addOnText(*again) == addOnText(result))
        return true;
    }
    return false;
  };
  // A read that must be seen twice counts when a row a little above or below
  // reads the same text, add-on included, in either direction; an image too
  // low to have such rows cannot confirm and takes the read as it is.
  const auto readsAgain = [&](int other, const TReadResult &result, bool withAddOn) {
    TLinearRow *const neighbourRow = fetchRow(other);
    if (!neighbourRow)
      return false;
    for (int reversed = 0; reversed < 2; ++reversed) {
      const auto again = readRow(other, *neighbourRow, reversed != 0, hintsForReversed);
      if (again && again->text() == result.text() &&
          (!withAddOn || addOnText(*again) == addOnText(result)) &&
          shortReadQuiet(*again, neighbourRow->Bits(reversed != 0), lastReadSpan()))
        return true;
    }
    return false;
  };
  const auto confirmed = [&](int rowNumber, const TReadResult &result, bool withAddOn) {
    bool anyNeighbour = false;
    for (const int offset : SECOND_ROW_OFFSETS) {
      const int other = rowNumber + offset;
      if (other < 0 || other >= height)
        continue;
      anyNeighbour = true;
      if (readsAgain(other, result, withAddOn))
        return true;
    }
    return !anyNeighbour;
  };
  // A UPC/EAN read that no row close by confirms (motion blur and noise
  // can leave only one row in ten readable) counts when the rows further up
  // and down, within SECOND_ROW_REACH of the symbol's width (a UPC/EAN
  // symbol is about 0.7 times as tall as it is wide), vote for it: at least
  // two of them read the same text and add-on, and more of them read it
  // than read anything else (a blurred symbol can read wrong on a few
  // neighbouring rows, never on most of its rows).
  const auto confirmedFurtherOff = [&](int rowNumber, const TReadResult &result,
                                       const std::optional<TReadSpan> &span) {
    if (!span || !readsAddOns())
      return false;
    const int nearest = SECOND_ROW_OFFSETS.back() < 0 ? -SECOND_ROW_OFFSETS.back()
                                                      : SECOND_ROW_OFFSETS.back();
    const int reach = static_cast<int>(SECOND_ROW_REACH *
                                       static_cast<float>(span->end - span->start) /
                                       static_cast<float>(scale));
    const std::string wanted = result.text() + '+' + addOnText(result);
    int agree = 0;
    int disagree = 0;
    for (int distance = nearest + 1; distance <= reach; ++distance)
      for (const int other : {rowNumber - distance, rowNumber + distance}) {
        TLinearRow *const neighbourRow = other < 0 || other >= height ? nullptr : fetchRow(other);
        if (!neighbourRow)
          continue;
        for (int reversed = 0; reversed < 2; ++reversed) {
          const auto again = readRow(other, *neighbourRow, reversed != 0, hintsForReversed);
          if (!again)
            continue;
          if (again->text() + '+' + addOnText(*again) == wanted)
            ++agree;
          else
            ++disagree;
          break;
        }
      }
    return agree >= 2 && agree > disagree;
  };
  // An add-on that no neighbouring row reads together with its symbol counts
  // when a row a little above or below reads the same add-on at the same
  // place on its own (the symbol's digits on that row may fail).
  const auto addOnSeenAgain = [&](int rowNumber, bool reversedRead, const TAddOnPlace &place,
                                  const std::string &text) {
    for (const int offset : ADD_ON_ROW_OFFSETS) {
      const int other = rowNumber + offset;
      TLinearRow *const neighbourRow = other < 0 || other >= height ? nullptr : fetchRow(other);
      if (neighbourRow && addOnAt(other, neighbourRow->Bits(reversedRead), place, text))
        return true;
    }
    return false;
  };

  // A read made on a reversed row has its symbol's two points mirrored back
  // into the row's own direction; every read has its points turned from
  // row units into pixels.
  const auto unmirror = [&](TReadResult &result) {
    TResultPointArray points = result.resultPoints();
    for (std::size_t i = 0; i < points.size() && i < 2; ++i) {
      if (points[i])
        points[i] = TResultPointHelpers::CreateResultPoint(
            static_cast<float>(rowWidth) - points[i]->x() - 1.0f, points[i]->y());
    }
    result.setResultPoints(std::move(points));
  };
  const auto toPixels = [&](TReadResult &result) {
    if (scale == 1)
      return;
    TResultPointArray points = result.resultPoints();
    for (auto &point : points) {
      if (point)
        point = TResultPointHelpers::CreateResultPoint(point->x() / static_cast<float>(scale),
                                                       point->y());
    }
    result.setResultPoints(std::move(points));
  };
  // The binarizer's threshold can break an add-on's narrow bars where the
  // symbol's read (a ground lit unevenly, blur): the same rows binarized
  // from their edges look at it again. Two of the read's own row and the
  // rows a little above and below must read the same symbol with the same
  // add-on; the first of them gives the result.
  const auto withAddOnOnEdges = [&](std::unique_ptr<TReadResult> result, int rowNumber,
                                    bool reversedRead) {
    if (source != TRowSource::Binarizer || !readsAddOns() || !addOnText(*result).empty())
      return result;
    std::unique_ptr<TReadResult> first;
    for (const int offset : EDGE_ADD_ON_ROW_OFFSETS) {
      const int other = rowNumber + offset;
      TLinearRow *const edgeRow =
          other < 0 || other >= height ? nullptr : fetchRowFrom(TRowSource::Edges, other);
      if (!edgeRow)
        continue;
      auto again = readRow(other, *edgeRow, reversedRead, hintsForReversed);
      if (!again || again->text() != result->text() || addOnText(*again).empty())
        continue;
      if (!first) {
        first = std::move(again);
        continue;
      }
      if (addOnText(*again) != addOnText(*first))
        continue;
      // Back to forward image pixels from the edge row's quarter pixels.
      const int edgeRowWidth = width * EDGE_ROW_SCALE;
      TResultPointArray points = first->resultPoints();
      for (auto &point : points) {
        if (!point)
          continue;
        const float x = reversedRead ? static_cast<float>(edgeRowWidth) - point->x() - 1.0f
                                     : point->x();
        point = TResultPointHelpers::CreateResultPoint(
            x / static_cast<float>(EDGE_ROW_SCALE), point->y());
      }
      first->setResultPoints(std::move(points));
      return first;
    }
    return result;
  };
  // A UPC/EAN symbol read without an add-on may still carry one that its
  // row passes above or below: the add-on's bars are shorter than the
  // symbol's, and a turned label moves it up or down. Rows further off, up
  // to ADD_ON_REACH of the symbol's width either way, are read again; the
  // nearest that reads the same symbol with an add-on that a row a little
  // above or below reads again at its place gives the result. Otherwise the
  // read stands as it is.
  const auto withAddOnFurtherOff = [&](std::unique_ptr<TReadResult> result, int rowNumber,
                                       bool reversedRead, const std::optional<TReadSpan> &span) {
    if (!span || !readsAddOns() || !addOnText(*result).empty())
      return result;
    const int reach = static_cast<int>(ADD_ON_REACH * static_cast<float>(span->end - span->start) /
                                       static_cast<float>(scale));
    for (int distance = ROW_STEP; distance <= reach; distance += ROW_STEP) {
      for (const int other : {rowNumber - distance, rowNumber + distance}) {
        TLinearRow *const probe = other < 0 || other >= height ? nullptr : fetchRow(other);
        if (!probe)
          continue;
        // Like the confirming rows, these looks are not reported to the
        // point callback.
        auto again = readRow(other, *probe, reversedRead, hintsForReversed);
        if (!again || again->text() != result->text())
          continue;
        const std::string addOn = addOnText(*again);
        const std::optional<TAddOnPlace> place = lastAddOnPlace();
        if (addOn.empty() || !place || !addOnSeenAgain(other, reversedRead, *place, addOn))
          continue;
        if (reversedRead)
          unmirror(*again);
        toPixels(*again);
        return again;
      }
    }
    return withAddOnOnEdges(std::move(result), rowNumber, reversedRead);
  };

  // A read that may end early counts when a row close by reads the same
  // text over a stretch as long (within END_EARLY_TOLERANCE pixels): rows
  // through a whole turned symbol cross the same bars, and their reads are
  // equally long; rows that leave it through the ends of its bars stop at
  // places that move along the symbol from row to row much faster than the
  // bars do.
  const auto sameLengthNearby = [&](int rowNumber, bool reversedRead, const TReadResult &result) {
    const float length = readLength(result);
    if (length < 0.0f)
      return false;
    for (const int offset : SECOND_ROW_OFFSETS) {
      const int other = rowNumber + offset;
      TLinearRow *const neighbourRow = other < 0 || other >= height ? nullptr : fetchRow(other);
      if (!neighbourRow)
        continue;
      auto again = readRow(other, *neighbourRow, reversedRead, hintsForReversed);
      if (!again || again->text() != result.text())
        continue;
      if (reversedRead)
        unmirror(*again);
      toPixels(*again);
      const float otherLength = readLength(*again);
      if (otherLength >= 0.0f && std::fabs(otherLength - length) <= END_EARLY_TOLERANCE)
        return true;
    }
    return false;
  };

  // Texts read but not yet confirmed, and the best result kept in reserve
  // (with the row it was read on).
  std::vector<std::string> seen;
  std::unique_ptr<TReadResult> reserve;
  int reserveRow = 0;
  bool reserveReversed = false;

  const int middle = height >> 1;
  for (int x = 0; x < height; ++x) {
    const int steps = (x + 1) >> 1;
    const int offset = (x & 1) == 0 ? ROW_STEP * steps : -ROW_STEP * steps;
    const int rowNumber = middle + offset;
    if (rowNumber < 0 || rowNumber >= height)
      break;
    TLinearRow *const row = fetchRow(rowNumber);
    if (!row)
      continue;

    std::unique_ptr<TReadResult> result = readRow(rowNumber, *row, false, hints);
    bool standsAlone = result && lastReadStandsAlone() && !isShortRead(*result);
    std::optional<TAddOnPlace> addOnPlace = result ? lastAddOnPlace() : std::nullopt;
    std::optional<TReadSpan> span = result ? lastReadSpan() : std::nullopt;
    const bool reversedRead = !result;
    if (!result) {
      result = readRow(rowNumber, *row, true, hintsForReversed);
      standsAlone = result && lastReadStandsAlone() && !isShortRead(*result);
      addOnPlace = result ? lastAddOnPlace() : std::nullopt;
      span = result ? lastReadSpan() : std::nullopt;
      if (result)
        unmirror(*result);
    }
    if (result && !shortReadQuiet(*result, row->Bits(reversedRead), span))
      continue;
    if (result && scale == 1 && span && span->module < MIN_MODULE_PIXELS &&
        !edgesAgree(rowNumber, *result))
      continue;
    if (result)
      toPixels(*result);
    if (result && readsMayEndEarly() && !sameLengthNearby(rowNumber, reversedRead, *result))
      continue;
    if (result && (needsSecondRow() || isShortRead(*result))) {
      // Seen on a neighbouring row, or earlier in this scan: it counts.
      const std::string addOn = addOnText(*result);
      std::string key = result->text() + '+' + addOn;
      if (std::find(seen.begin(), seen.end(), key) != seen.end() ||
          confirmed(rowNumber, *result, true) ||
          (!standsAlone && confirmedFurtherOff(rowNumber, *result, span)))
        return withAddOnFurtherOff(std::move(result), rowNumber, reversedRead, span);
      seen.push_back(std::move(key));
      // A clean read needs no second row; an add-on read with it does (a
      // noisy row may read add-on digits that are not there): the add-on
      // counts when a row a little above or below reads it again at its
      // place; until then the symbol without the add-on is kept in reserve.
      if (standsAlone && addOn.empty())
        return withAddOnFurtherOff(std::move(result), rowNumber, reversedRead, span);
      if (!addOn.empty() && (standsAlone || confirmed(rowNumber, *result, false))) {
        if (addOnPlace && addOnSeenAgain(rowNumber, reversedRead, *addOnPlace, addOn))
          return result;
        if (!reserve) {
          reserve = withoutAddOn(*result);
          reserveRow = rowNumber;
          reserveReversed = reversedRead;
        }
      }
      continue;
    }
    if (result)
      return result;
  }
  if (reserve)
    return withAddOnOnEdges(std::move(reserve), reserveRow, reserveReversed);
  return reserve;
}

bool TOneDReader::isShortText(std::string_view text) {
  std::size_t characters = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++characters;
  return characters <= SHORT_READ_CHARACTERS;
}

bool TOneDReader::isShortRead(const TReadResult &result) {
  switch (result.BarcodeFormat()) {
  case TBarcodeFormat::CODE_128:
  case TBarcodeFormat::CODE_39:
  case TBarcodeFormat::CODE_93:
  case TBarcodeFormat::ITF:
    return isShortText(result.text());
  default:
    return false;
  }
}

bool TOneDReader::shortReadQuiet(const TReadResult &result, const IBitArray &row,
                                 const std::optional<TReadSpan> &span) {
  // A reader that does not tell where its read lies checks its quiet
  // zones itself (ITF).
  if (!isShortRead(result) || !span)
    return true;
  return quietOnBothSides(row, span->start, span->end,
                          static_cast<int>(SHORT_READ_QUIET_MODULES * span->module),
                          static_cast<int>(std::ceil(EDGE_QUIET_MODULES * span->module)));
}

const TDecodeHints *TOneDReader::hintsForReversed(const TDecodeHints *hints,
                                                  std::unique_ptr<TDecodeHints> &storage) {
  if (!HasHint(hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK))
    return hints;
  storage = std::make_unique<TDecodeHints>(*hints);
  storage->erase(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
  return storage.get();
}

float TOneDReader::readLength(const TReadResult &result) {
  const TResultPointArray &points = result.resultPoints();
  if (points.size() < 2 || !points[0] || !points[1])
    return -1.0f;
  return std::hypot(points[1]->x() - points[0]->x(), points[1]->y() - points[0]->y());
}

bool TOneDReader::quietOnBothSides(const IBitArray &row, int start, int end, int width,
                                   int edgeWidth) {
  if (width < 0 || start < 0 || end > row.Size() || start > end)
    return false;
  const int before = std::max(0, start - width);
  const int after = std::min(row.Size(), end + width);
  const int least = std::min(width, edgeWidth);
  return start - before >= least && after - end >= least && row.isRange(before, start, false) &&
         row.isRange(end, after, false);
}

bool TOneDReader::recordPattern(const IBitArray &row, int start, std::span<int> counters) {
  const std::size_t numCounters = counters.size();
  for (int &counter : counters)
    counter = 0;
  const int end = row.Size();
  if (start < 0 || start >= end || numCounters == 0)
    return false;
  // Run by run: the bit array finds the next change a word at a time.
  bool black = row.GetBit(start);
  int position = start;
  for (std::size_t k = 0; k < numCounters; ++k) {
    const int next = black ? row.getNextUnset(position) : row.getNextSet(position);
    counters[k] = next - position;
    // The row's end may close the last run only.
    if (next >= end)
      return k + 1 == numCounters;
    position = next;
    black = !black;
  }
  return true;
}

bool TOneDReader::recordPattern(const TRowRuns &runs, int start, std::span<int> counters) {
  const std::size_t numCounters = counters.size();
  for (int &counter : counters)
    counter = 0;
  const int end = runs.Size();
  if (start < 0 || start >= end || numCounters == 0)
    return false;
  int run = runs.RunAt(start);
  int position = start;
  for (std::size_t k = 0; k < numCounters; ++k) {
    const int next = runs.End(run++);
    counters[k] = next - position;
    // The row's end may close the last run only.
    if (next >= end)
      return k + 1 == numCounters;
    position = next;
  }
  return true;
}

bool TOneDReader::recordRuns(const TRowRuns &runs, int firstRun, std::span<int> counters) {
  const std::size_t numCounters = counters.size();
  for (int &counter : counters)
    counter = 0;
  if (firstRun < 0 || firstRun >= runs.Count() || numCounters == 0)
    return false;
  const int end = runs.Size();
  for (std::size_t k = 0; k < numCounters; ++k) {
    const int run = firstRun + static_cast<int>(k);
    counters[k] = runs.Length(run);
    // The row's end may close the last run only.
    if (runs.End(run) >= end)
      return k + 1 == numCounters;
  }
  return true;
}

int TOneDReader::patternVariance(std::span<const int> counters, std::span<const int> pattern,
                                 int maxIndividualVariance) {
  const std::size_t numCounters = counters.size();
  if (pattern.size() < numCounters || numCounters == 0)
    return NO_MATCH;
  std::int64_t total = 0;
  std::int64_t patternLength = 0;
  for (std::size_t i = 0; i < numCounters; ++i) {
    total += counters[i];
    patternLength += pattern[i];
  }
  if (total < patternLength || patternLength <= 0)
    return NO_MATCH;
  // Width of one module, scaled by VARIANCE_SCALE.
  const std::int64_t unitBarWidth = (total << VARIANCE_SHIFT) / patternLength;
  const std::int64_t limit = (maxIndividualVariance * unitBarWidth) >> VARIANCE_SHIFT;
  std::int64_t totalVariance = 0;
  for (std::size_t i = 0; i < numCounters; ++i) {
    const std::int64_t counter = static_cast<std::int64_t>(counters[i]) << VARIANCE_SHIFT;
    const std::int64_t scaled = pattern[i] * unitBarWidth;
    const std::int64_t variance = counter > scaled ? counter - scaled : scaled - counter;
    if (variance > limit)
      return NO_MATCH;
    totalVariance += variance;
  }
  return static_cast<int>(totalVariance / total);
}

} // namespace ruvqr::OneD
