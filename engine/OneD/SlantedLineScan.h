#pragma once
// The last retry of a linear reader when the hints allow turning: lines at
// about 22 and 45 degrees either way across the whole image. A symbol
// tilted by 20 to 70 degrees has no row or column that crosses all of its
// bars, but a line at its own slant does. The lines are sampled from the
// grey levels and binarized from their own edges once per bitmap, and kept
// there for every reader.

#include "BinaryBitmap.h"
#include "OneD/OneDReader.h"
#include "ReadResult.h"

#include <memory>

namespace ruvqr::OneD {

class TSlantedLineScan {
public:
  // The reader, the bitmap and the hints are borrowed for the scan. The
  // lines lie ROW_STEP pixels apart across their slant, or `lineSpacing`
  // times that (every second or third of those lines).
  TSlantedLineScan(TOneDReader &reader, TBinaryBitmap &image, const TDecodeHints *hints,
                   int lineSpacing = 1)
      : FReader(reader), FImage(image), FHints(hints), FLineSpacing(lineSpacing) {}

  // The first symbol that a line and a neighbouring line (2 pixels away)
  // read alike, with points in the image; nullptr when none does.
  std::unique_ptr<TReadResult> scan();

private:
  TOneDReader &FReader;
  TBinaryBitmap &FImage;
  const TDecodeHints *FHints;
  int FLineSpacing;
};

} // namespace ruvqr::OneD
