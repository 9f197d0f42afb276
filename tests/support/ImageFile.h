#pragma once
// Writing TBitmaps to image files (and reading PNM back), without Qt:
// binary PPM (P6), binary PGM (P5) and PNG (8-bit RGB, stored/uncompressed
// deflate blocks, readable by any PNG decoder). Errors throw std::runtime_error.

#include "Bitmap.h"

#include <string>

namespace ruvqr::testsupport {

void WritePpm(const TBitmap &bitmap, const std::string &path);
// Grey levels by Luma() (exact for grey pictures).
void WritePgm(const TBitmap &bitmap, const std::string &path);
void WritePng(const TBitmap &bitmap, const std::string &path);
// Chooses by extension: ".png", ".pgm", else PPM.
void WriteImage(const TBitmap &bitmap, const std::string &path);

// Reads a binary PPM (P6) or PGM (P5) with maxval 255 into a 24-bit bitmap.
TBitmap ReadPnm(const std::string &path);

} // namespace ruvqr::testsupport
