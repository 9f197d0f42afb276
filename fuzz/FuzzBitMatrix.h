#pragma once
// Builds the bit matrix of the detector fuzz targets from an input:
//   width-1, height-1 (one byte each; up to 256 x 256)
//   scale-1 (low two bits): each bit of the payload covers scale x scale
//            pixels, so a short payload can describe a larger picture
//   payload: the bits of a grid ceil(width / scale) wide, row by row, the
//            first bit the highest of its byte (1 = dark); bits past the end
//            are light.
// The flag bits above the scale are left to the target.

#include "FuzzInput.h"

#include "Common/BitMatrix.h"

#include <cstdint>

namespace ruvqr::fuzz {

struct TFuzzBitMatrix {
  TBitMatrix image;
  std::uint8_t flags; // the scale byte's upper six bits
};

inline TFuzzBitMatrix ReadBitMatrix(TFuzzInput &in) {
  const int width = 1 + in.Byte();
  const int height = 1 + in.Byte();
  const std::uint8_t scaleByte = in.Byte();
  const int scale = 1 + (scaleByte & 3);
  const std::span<const std::uint8_t> payload = in.Rest();
  const std::size_t gridWidth = static_cast<std::size_t>((width + scale - 1) / scale);
  TFuzzBitMatrix out{TBitMatrix(width, height), static_cast<std::uint8_t>(scaleByte >> 2)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t bit = static_cast<std::size_t>(y / scale) * gridWidth +
                              static_cast<std::size_t>(x / scale);
      if (bit / 8 < payload.size() && ((payload[bit / 8] >> (7 - bit % 8)) & 1u))
        out.image.setBit(x, y, true);
    }
  return out;
}

} // namespace ruvqr::fuzz
