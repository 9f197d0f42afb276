#pragma once
// A luminance source turns an image into grey levels, one byte per pixel
// (0 black, 255 white), handed out row by row or as a whole. Sources are
// held as std::shared_ptr (crop, invert and rotation hand out new sources
// that may refer back to this one).

#include "ByteSegments.h"

#include <memory>
#include <string>

namespace ruvqr {

class TLuminanceSource : public std::enable_shared_from_this<TLuminanceSource> {
public:
  // Raises EArgumentException "Width and height must not be negative".
  TLuminanceSource(int width, int height);
  virtual ~TLuminanceSource() = default;
  TLuminanceSource(const TLuminanceSource &) = delete;
  TLuminanceSource &operator=(const TLuminanceSource &) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // All grey levels, row after row (Width() * Height() bytes).
  virtual const TBytes &Matrix() const = 0;
  // The grey levels of row y written into the first Width() bytes of `row`;
  // `row` is first resized to Width() bytes when it is shorter. Raises
  // EArgumentException "Requested row is outside the image" for y outside
  // 0 .. Height() - 1.
  virtual void getRow(int y, TBytes &row) const = 0;

  // The base forms raise ENotImplemented with the message of the operation.
  virtual std::shared_ptr<TLuminanceSource> crop(int left, int top, int width, int height);
  virtual std::shared_ptr<TLuminanceSource> invert();
  virtual bool RotateSupported() const { return false; }
  virtual bool CropSupported() const { return false; }
  virtual bool InversionSupported() const { return false; }
  virtual std::shared_ptr<TLuminanceSource> rotateCounterClockwise();
  virtual std::shared_ptr<TLuminanceSource> rotateCounterClockwise45();

  // One line per row: "#" below 64, "+" below 128, "." below 192, else " ";
  // each line ends with "\n".
  std::string ToString() const;

protected:
  void checkRow(int y) const;

private:
  int FWidth;
  int FHeight;
};

} // namespace ruvqr
