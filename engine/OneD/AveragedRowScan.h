#pragma once
// The linear readers' last look, made when every reader's retries found
// nothing (TReadPass::LastLook): rows averaged over a band of neighbouring
// rows. Pale, blurred and noisy bars (a symbol printed grey on grey, or
// seen through a poor lens) or bars under two pixels wide with noise on
// them leave single rows that swing with the noise as much as with the
// bars; the mean of nine rows along the bars keeps the bars' swing and
// cuts the noise to a third. The bands lie only where the image holds bars
// (TBarStretchFinder, once per bitmap) and follow the slant found there:
// each row of the band is moved sideways by the bars' slant before it is
// added, so that the bars of a tilted symbol stay sharp. Each averaged row
// is sharpened (two strengths) and binarized against the middle of the
// levels around each pixel (TEnvelopeRowBinarizer), edges to a quarter of
// a pixel, and kept in the bitmap for every linear reader.
//
// A read counts only when a second band that shares no row with the first
// reads the same text (add-on included; for a read that may end early,
// over a stretch as long). Reads of a few characters without digit guards
// are not taken at all: the rows, which check their quiet zones, take them.

#include "BinaryBitmap.h"
#include "OneD/OneDReader.h"
#include "ReadResult.h"

#include <memory>

namespace ruvqr::OneD {

class TAveragedRowScan {
public:
  // Rows on either side of a band's middle row: a band is 2 * BAND_HALF + 1
  // rows high.
  static constexpr int BAND_HALF = 4;

  // The reader, the bitmap and the hints are borrowed for the scan.
  TAveragedRowScan(TOneDReader &reader, TBinaryBitmap &image, const TDecodeHints *hints)
      : FReader(reader), FImage(image), FHints(hints) {}

  // The first symbol two bands read alike, with points in the image (on
  // the middle row of the band read first); nullptr when none is.
  std::unique_ptr<TReadResult> scan();

private:
  TOneDReader &FReader;
  TBinaryBitmap &FImage;
  const TDecodeHints *FHints;
};

} // namespace ruvqr::OneD
