#pragma once
// A row or line of an image as the linear readers read it: its bits and
// their runs, forwards and backwards. A bitmap keeps one for each row and
// line a linear reader asks for (TBinaryBitmap::CachedRow, CachedLine), so
// that it is made once for all readers; the backward reading is made when
// a reader first asks for it.

#include "Common/BitArray.h"
#include "Common/RowRuns.h"

#include <memory>
#include <optional>

namespace ruvqr {

class TLinearRow {
public:
  // Not made yet.
  TLinearRow() = default;

  // True once Make was called.
  bool Made() const { return FForward != nullptr; }
  // Takes the bits read forwards (an empty array when the row gave nothing
  // worth reading) and works out their runs.
  void Make(std::shared_ptr<const IBitArray> bits);
  // True when the row gave nothing worth reading (or is not made).
  bool Empty() const { return !FForward || FForward->Size() == 0; }

  // The bits and runs read forwards, or backwards (bit i of the backward
  // bits is bit Size() - 1 - i of the forward ones). Only for a made row.
  const IBitArray &Bits(bool reversed);
  const TRowRuns &Runs(bool reversed);

private:
  void makeBackward();

  std::shared_ptr<const IBitArray> FForward;
  std::unique_ptr<IBitArray> FBackward;
  // Nothing until made: the bitmap holds a slot for every row.
  std::optional<TRowRuns> FForwardRuns;
  std::optional<TRowRuns> FBackwardRuns;
};

} // namespace ruvqr
