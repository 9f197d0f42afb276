/*
 * Keeps a row's forward bits and runs, and derives both backward forms together on first demand.
 */
#include "LinearRow.h"

#include <utility>

namespace ruvqr {

void TLinearRow::Make(std::shared_ptr<const IBitArray> bits) {
  FForward = std::move(bits);
  // Without this a slot made again would keep the old backward reading, as makeBackward stops at a
  // non-null FBackward.
  FBackward.reset();
  FForwardRuns.emplace(*FForward);
  FBackwardRuns.reset();
}

const IBitArray &TLinearRow::Bits(bool reversed) {
  if (!reversed)
    return *FForward;
  makeBackward();
  return *FBackward;
}

const TRowRuns &TLinearRow::Runs(bool reversed) {
  if (!reversed)
    return *FForwardRuns;
  makeBackward();
  return *FBackwardRuns;
}

void TLinearRow::makeBackward() {
  if (FBackward)
    return;
  FBackward = std::make_unique<IBitArray>(*FForward);
  FBackward->Reverse();
  FBackwardRuns = FForwardRuns->Reversed();
}

} // namespace ruvqr
