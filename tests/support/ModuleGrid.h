#pragma once
// TModuleGrid: the dark/light modules of one symbol, independent of pixels.
//
// A 2-D symbol (QR, Data Matrix) has rows of height 1 module. A linear symbol
// is one row (or a few stacked rows) whose height is given in modules, so the
// renderer can draw 50-module-high bars from a single row of bits.
//
// Build one from libzint (SymbolEncoder.h) or by hand for decoder tests:
//   auto grid = TModuleGrid::FromStrings({"#.#", ".#.", "#.#"});

#include <string>
#include <vector>

namespace ruvqr::testsupport {

class TModuleGrid {
public:
  TModuleGrid() = default;
  // width x rows modules, all light, each row 1 module high.
  TModuleGrid(int width, int rows);

  // One string per row; '#', 'X', 'x' and '1' are dark, anything else light.
  // Rows shorter than the longest are padded with light modules.
  static TModuleGrid FromStrings(const std::vector<std::string> &rows);

  int Width() const { return FWidth; }
  int Rows() const { return FRows; }
  bool Empty() const { return FWidth <= 0 || FRows <= 0; }

  // Module (x, y); positions outside the grid read as light.
  bool Get(int x, int y) const;
  void Set(int x, int y, bool dark);

  // Height of row y in modules (1 for 2-D symbols).
  float RowHeight(int y) const { return FRowHeights.at(static_cast<std::size_t>(y)); }
  void SetRowHeight(int y, float height);
  // Sum of all row heights: the symbol's height in modules.
  float TotalHeight() const;
  // The row that covers vertical module coordinate v (0 <= v < TotalHeight()),
  // or -1 outside.
  int RowAt(float v) const;

  // Quiet zone the symbology asks for, in modules (QR 4, Data Matrix 1,
  // linear codes 10). The renderer uses it unless told otherwise.
  int DefaultQuietZone() const { return FQuietZone; }
  void SetDefaultQuietZone(int modules) { FQuietZone = modules; }

  // Number of dark modules (a quick fingerprint in tests).
  int DarkCount() const;
  // Rows of '#' and '.', one line per row (for failure messages).
  std::string ToString() const;

  bool operator==(const TModuleGrid &other) const = default;

private:
  int FWidth = 0;
  int FRows = 0;
  int FQuietZone = 4;
  std::vector<unsigned char> FModules;
  std::vector<float> FRowHeights;
};

} // namespace ruvqr::testsupport
