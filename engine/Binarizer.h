#pragma once
// A binarizer decides for each pixel of a luminance source whether it is
// black (a set bit) or white.

#include "Common/BitArray.h"
#include "Common/BitMatrix.h"
#include "LuminanceSource.h"

#include <memory>

namespace ruvqr {

class TBinarizer {
public:
  // Raises EArgumentException "Source must be non-null." for a null source.
  explicit TBinarizer(std::shared_ptr<TLuminanceSource> source);
  virtual ~TBinarizer() = default;
  TBinarizer(const TBinarizer &) = delete;
  TBinarizer &operator=(const TBinarizer &) = delete;

  int Width() const { return FSource->Width(); }
  int Height() const { return FSource->Height(); }
  const std::shared_ptr<TLuminanceSource> &LuminanceSource() const { return FSource; }

  // Row y as a bit array, black = set; `row` is reused when it holds at
  // least Width() bits. nullptr when the row has too little contrast or lies
  // outside the image.
  virtual std::shared_ptr<IBitArray> GetBlackRow(int y, std::shared_ptr<IBitArray> row) = 0;
  // The whole image, black = set, or nullptr when this binarizer cannot make
  // one for the source. Owned by the binarizer; computed once.
  virtual const TBitMatrix *BlackMatrix() = 0;
  // Whether areas of little contrast come out white whatever their grey
  // level: a light symbol on a dark ground then runs into its ground, and
  // only dark symbols stand apart from theirs.
  virtual bool WhitensFlatAreas() const { return false; }
  // A new binarizer of the same class over another source.
  virtual std::shared_ptr<TBinarizer>
  createBinarizer(std::shared_ptr<TLuminanceSource> source) const = 0;


protected:
  // The source's grey levels when both sides have at least
  // `minimumDimension` pixels and the array is complete; nullptr otherwise.
  const TBytes *wholeImage(int minimumDimension) const;

private:
  std::shared_ptr<TLuminanceSource> FSource;
};

} // namespace ruvqr
