#pragma once
// Data Matrix symbols made by libdmtx's encoder, which (unlike libzint) can
// be told which encodation scheme to use and which byte stands for FNC1.

#include "ModuleGrid.h"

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
