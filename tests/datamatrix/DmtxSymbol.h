#pragma once
// Data Matrix symbols made by libdmtx's encoder, which (unlike libzint) can
// be told which encodation scheme to use and which byte stands for FNC1.

#include "Bitmap.h"
#include "ModuleGrid.h"

#include <optional>

#include <string>

namespace dmtest {

enum class TScheme { Ascii, C40, Text, X12, Edifact, Base256, AutoBest };

struct TDmtxOptions {
  TScheme scheme = TScheme::AutoBest;
  // libdmtx size index: -2 smallest square, -3 smallest rectangle, or 0 .. 29.
  int sizeIdx = -2;
  int fnc1 = -1; // a byte of the input that is encoded as FNC1 (-1: none)
};

// The module grid (quiet zone 1); throws std::runtime_error when libdmtx
// cannot encode the bytes with these options.
ruvqr::testsupport::TModuleGrid EncodeDmtx(const std::string &bytes,
                                           const TDmtxOptions &options = {});

} // namespace dmtest

namespace dmtest {

// libdmtx's reading of a 24-bit picture: the first symbol's bytes, or
// nothing (empty optional) when it finds none within timeoutMs.
std::optional<std::string> ReadWithDmtx(const ruvqr::TBitmap &bitmap, int timeoutMs = 2000);

} // namespace dmtest
