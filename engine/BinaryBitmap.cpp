/*
 * Puts caches in front of a binarizer, so that repeated requests about one image reuse earlier
 * work, and logs which passes were made and whether they found anything.
 */
#include "BinaryBitmap.h"

#include "Exceptions.h"

#include <algorithm>

namespace ruvqr {

TBinaryBitmap::TBinaryBitmap(std::shared_ptr<TBinarizer> binarizer)
    : FBinarizer(std::move(binarizer)) {
  if (!FBinarizer)
    throw EArgumentException("Binarizer must be non-null.");
}

const TBitMatrix *TBinaryBitmap::BlackMatrix() {
  // A null result is not remembered: the binarizer is asked again on the next call.
  if (FMatrix == nullptr)
    FMatrix = FBinarizer->BlackMatrix();
  return FMatrix;
}

std::shared_ptr<IBitArray> TBinaryBitmap::getBlackRow(int y, std::shared_ptr<IBitArray> row) {
  return FBinarizer->GetBlackRow(y, std::move(row));
}

TLinearRow &TBinaryBitmap::CachedRow(int kind, int y) {
  std::vector<TLinearRow> &rows = FRows.at(static_cast<std::size_t>(kind));
  // The full size is set at once, so later calls do not move rows that earlier references point
  // to.
  if (rows.empty())
    rows.resize(static_cast<std::size_t>(std::max(Height(), 0)));
  return rows.at(static_cast<std::size_t>(y));
}

TLinearRow &TBinaryBitmap::CachedLine(std::uint64_t key) {
  // A new key gets a default-made entry.
  return FLines[key];
}

// Hints are compared by address, not by content.
bool TBinaryBitmap::MadeBefore(int work, int pass, const void *hints) const {
  return std::any_of(FMade.begin(), FMade.end(), [&](const TMadePass &made) {
    return made.work == work && made.pass == pass && made.hints == hints;
  });
}

// False for a pass never noted as well as for one that found something.
bool TBinaryBitmap::FoundNothingBefore(int work, int pass, const void *hints) const {
  return std::any_of(FMade.begin(), FMade.end(), [&](const TMadePass &made) {
    return made.work == work && made.pass == pass && made.hints == hints && !made.found;
  });
}

void TBinaryBitmap::NoteMade(int work, int pass, const void *hints, bool found) {
  // The first note of a pass stands; a later one with another outcome is ignored.
  if (!MadeBefore(work, pass, hints))
    FMade.push_back(TMadePass{work, pass, hints, found});
}

std::unique_ptr<TBinaryBitmap> TBinaryBitmap::rotateCounterClockwise() const {
  auto rotated = FBinarizer->LuminanceSource()->rotateCounterClockwise();
  return std::make_unique<TBinaryBitmap>(FBinarizer->createBinarizer(std::move(rotated)));
}

TBinaryBitmap &TBinaryBitmap::CachedRotation() {
  // Kept by this bitmap, so the rotated image's own caches also last between calls.
  if (!FRotated)
    FRotated = rotateCounterClockwise();
  return *FRotated;
}

} // namespace ruvqr
