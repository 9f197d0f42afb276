#include "OneD/OneDReader.h"

#include "OneD/EdgeRowBinarizer.h"
#include "ResultIdentification.h"
#include "SymbologyIdentifier.h"

#include <algorithm>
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

// The add-on digits a UPC/EAN result carries, or the empty text.
std::string addOnText(const TReadResult &result) {
  if (const TResultMetaData *meta = result.ResultMetaData())
    if (const auto value = std::dynamic_pointer_cast<IStringMetadata>(
            meta->Get(TResultMetadataType::UPC_EAN_EXTENSION)))
      return value->Value();
  return {};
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

std::unique_ptr<TReadResult> TOneDReader::decode(TBinaryBitmap &image, const TDecodeHints *hints) {
  if (auto result = scanRows(image, hints, TRowSource::Binarizer))
    return result;
  std::unique_ptr<TBinaryBitmap> rotated;
  if (HasHint(hints, TDecodeHintType::TRY_HARDER) &&
      !HasHint(hints, TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION) && image.RotateSupported()) {
    rotated = image.rotateCounterClockwise();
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

std::unique_ptr<TReadResult> TOneDReader::scanRows(TBinaryBitmap &image, const TDecodeHints *hints,
                                                   TRowSource source) {
  const int width = image.Width();
  const int height = image.Height();
  if (width < 1 || height < 1)
    return nullptr;
  // Edge rows carry two bits per pixel (edges to half a pixel).
  const int scale = source == TRowSource::Edges ? 2 : 1;
  const int rowWidth = width * scale;
  std::shared_ptr<IBitArray> row = TBitArrayHelpers::CreateBitArray(rowWidth);

  // The reversed attempt must not report points in mirrored coordinates to
  // the caller's point callback: it gets the hints without that entry.
  std::unique_ptr<TDecodeHints> reversedHints;
  const TDecodeHints *hintsForReversed = hints;
  if (HasHint(hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK)) {
    reversedHints = std::make_unique<TDecodeHints>(*hints);
    reversedHints->erase(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
    hintsForReversed = reversedHints.get();
  }

  TEdgeRowBinarizer edgeBinarizer;
  TBytes luminances;
  const std::shared_ptr<TLuminanceSource> &luminanceSource = image.Binarizer()->LuminanceSource();
  // Row `rowNumber` of the source being scanned, copied into `target`;
  // false when it cannot be produced or holds nothing worth reading. Each
  // row is made once per bitmap and kept there for the other readers.
  const int kind = source == TRowSource::Binarizer ? 0 : 1;
  const auto fetchRow = [&](int rowNumber, std::shared_ptr<IBitArray> &target) {
    std::shared_ptr<IBitArray> &made = image.CachedRow(kind, rowNumber);
    if (!made) {
      auto fresh = TBitArrayHelpers::CreateBitArray(rowWidth);
      bool usable = false;
      if (source == TRowSource::Binarizer) {
        if (auto blackRow = image.getBlackRow(rowNumber, fresh)) {
          fresh = std::move(blackRow);
          usable = true;
        }
      } else {
        luminanceSource->getRow(rowNumber, luminances);
        usable = edgeBinarizer.binarize(luminances.data(), width, scale, *fresh);
      }
      made = usable ? std::move(fresh) : TBitArrayHelpers::CreateBitArray();
    }
    if (made->Size() == 0)
      return false;
    *target = *made;
    return true;
  };
  // A read that must be seen twice counts when a row a little above or below
  // reads the same text, add-on included, in either direction; an image too
  // low to have such rows cannot confirm and takes the read as it is.
  std::shared_ptr<IBitArray> neighbourRow;
  const auto confirmed = [&](int rowNumber, const TReadResult &result) {
    bool anyNeighbour = false;
    for (const int offset : SECOND_ROW_OFFSETS) {
      const int other = rowNumber + offset;
      if (other < 0 || other >= height)
        continue;
      anyNeighbour = true;
      if (!neighbourRow)
        neighbourRow = TBitArrayHelpers::CreateBitArray(rowWidth);
      if (!fetchRow(other, neighbourRow))
        continue;
      for (int reversed = 0; reversed < 2; ++reversed) {
        if (reversed)
          neighbourRow->Reverse();
        const auto again = decodeRow(other, *neighbourRow, hintsForReversed);
        if (again && again->text() == result.text() && addOnText(*again) == addOnText(result))
          return true;
      }
    }
    return !anyNeighbour;
  };

  // Texts read but not yet confirmed, and the best result kept in reserve.
  std::vector<std::string> seen;
  std::unique_ptr<TReadResult> reserve;

  const int middle = height >> 1;
  for (int x = 0; x < height; ++x) {
    const int steps = (x + 1) >> 1;
    const int offset = (x & 1) == 0 ? ROW_STEP * steps : -ROW_STEP * steps;
    const int rowNumber = middle + offset;
    if (rowNumber < 0 || rowNumber >= height)
      break;
    if (!fetchRow(rowNumber, row))
      continue;

    std::unique_ptr<TReadResult> result = decodeRow(rowNumber, *row, hints);
    bool standsAlone = result && lastReadStandsAlone();
    if (!result) {
      row->Reverse();
      result = decodeRow(rowNumber, *row, hintsForReversed);
      standsAlone = result && lastReadStandsAlone();
      if (result) {
        TResultPointArray points = result->resultPoints();
        for (std::size_t i = 0; i < points.size() && i < 2; ++i) {
          if (points[i])
            points[i] = TResultPointHelpers::CreateResultPoint(
                static_cast<float>(rowWidth) - points[i]->x() - 1.0f, points[i]->y());
        }
        result->setResultPoints(std::move(points));
      }
    }
    if (result && scale != 1) {
      TResultPointArray points = result->resultPoints();
      for (auto &point : points) {
        if (point)
          point = TResultPointHelpers::CreateResultPoint(point->x() / static_cast<float>(scale),
                                                         point->y());
      }
      result->setResultPoints(std::move(points));
    }
    if (result && needsSecondRow()) {
      // Seen on a neighbouring row, or earlier in this scan: it counts.
      std::string key = result->text() + '+' + addOnText(*result);
      if (std::find(seen.begin(), seen.end(), key) != seen.end() || confirmed(rowNumber, *result))
        return result;
      seen.push_back(std::move(key));
      // A clean read needs no second row; an add-on read with it does (a
      // tilted row may leave a 5-digit add-on after two digits): until one
      // confirms it, the symbol without the add-on is kept in reserve.
      if (standsAlone) {
        if (addOnText(*result).empty())
          return result;
        if (!reserve)
          reserve = withoutAddOn(*result);
      }
      continue;
    }
    if (result)
      return result;
  }
  return reserve;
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
