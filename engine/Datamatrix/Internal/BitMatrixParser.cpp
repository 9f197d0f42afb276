/*
 * Turns a sampled symbol into its codewords. The constructor finds the symbol size and packs the
 * data regions into one mapping matrix; readCodewords() then walks that matrix along its
 * diagonals, taking eight modules per codeword from a regular or a corner shape. Both shapes fetch
 * modules through readModule(), which also marks them in a second matrix of the same size, and the
 * walk consults those marks so as not to start a regular shape on a module already used.
 */
#include "Datamatrix/Internal/BitMatrixParser.h"

#include "Exceptions.h"

#include <array>

namespace ruvqr::Datamatrix::Internal {

TBitMatrixParser::TBitMatrixParser(const TBitMatrix &BitMatrix) {
  const int dimension = BitMatrix.height();
  // Only the height is tested here; the lookup below judges the width. Either early return leaves
  // the version and both matrices null together, so one test of the version covers all three.
  if (dimension < 8 || dimension > 144 || (dimension & 1) != 0)
    return;
  Fversion = TVersion::getVersionForDimensions(BitMatrix.height(), BitMatrix.width());
  if (Fversion == nullptr)
    return;
  mappingBitMatrix = extractDataRegion(BitMatrix);
  readMappingMatrix =
      std::make_unique<TBitMatrix>(mappingBitMatrix->width(), mappingBitMatrix->height());
}

std::unique_ptr<TBitMatrix> TBitMatrixParser::extractDataRegion(const TBitMatrix &BitMatrix) const {
  if (Fversion == nullptr || BitMatrix.height() != Fversion->symbolSizeRows())
    throw EArgumentException("Dimension of bitMarix must match the version size");
  const int regionRows = Fversion->dataRegionSizeRows();
  const int regionColumns = Fversion->dataRegionSizeColumns();
  // Integer division still gives the right count although each region also has a two-module frame:
  // 32 rows with regions of 14 give 32 / 14 = 2, and 2 * (14 + 2) = 32.
  const int regionsRows = Fversion->symbolSizeRows() / regionRows;
  const int regionsColumns = Fversion->symbolSizeColumns() / regionColumns;
  auto result =
      std::make_unique<TBitMatrix>(regionsColumns * regionColumns, regionsRows * regionRows);
  for (int regionRow = 0; regionRow < regionsRows; ++regionRow) {
    // Each earlier region takes its size plus two frame modules, and the 1 skips this region's own
    // leading frame row. With regions of 14, the second starts at symbol row 17 and goes to
    // mapping row 14.
    const int symbolTop = regionRow * (regionRows + 2) + 1;
    const int mappingTop = regionRow * regionRows;
    for (int regionColumn = 0; regionColumn < regionsColumns; ++regionColumn) {
      const int symbolLeft = regionColumn * (regionColumns + 2) + 1;
      const int mappingLeft = regionColumn * regionColumns;
      for (int i = 0; i < regionRows; ++i)
        for (int j = 0; j < regionColumns; ++j)
          if (BitMatrix.getBit(symbolLeft + j, symbolTop + i))
            result->setBit(mappingLeft + j, mappingTop + i, true);
    }
  }
  return result;
}

bool TBitMatrixParser::readModule(int row, int column, int numRows, int numColumns) {
  // Positions off the mapping matrix wrap round to the opposite side.
  if (row < 0) {
    row += numRows;
    // The wrap also shifts the other coordinate, by an amount set by the matrix size: with 10
    // rows, row -1 becomes 9 and the column moves by 4 - (14 & 7) = -2. Rows go first, since this
    // shift can make the column negative, which the next test then handles.
    column += 4 - ((numRows + 4) & 7);
  }
  if (column < 0) {
    column += numColumns;
    row += 4 - ((numColumns + 4) & 7);
  }
  // TBitMatrix takes the column first, whereas the methods here pass the row first.
  readMappingMatrix->setBit(column, row, true);
  return mappingBitMatrix->getBit(column, row);
}

namespace {

// Shifts the next module into the codeword being assembled.
inline int push(int value, bool bit) {
  return (value << 1) | (bit ? 1 : 0);
}

// A module position of a corner shape: each coordinate is a fixed offset,
// counted from the far edge (numRows or numColumns) when `fromEnd` is set.
struct TCornerModule {
  // In a matrix of 10 rows, -3 from the end is row 7.
  int row;
  bool rowFromEnd;
  int column;
  bool columnFromEnd;
};
using TCornerShape = std::array<TCornerModule, 8>;

// The four corner shapes, most significant bit first.
constexpr std::array<TCornerShape, 4> cornerShapes{{
    {{{-1, true, 0, false},
      {-1, true, 1, false},
      {-1, true, 2, false},
      {0, false, -2, true},
      {0, false, -1, true},
      {1, false, -1, true},
      {2, false, -1, true},
      {3, false, -1, true}}},
    {{{-3, true, 0, false},
      {-2, true, 0, false},
      {-1, true, 0, false},
      {0, false, -4, true},
      {0, false, -3, true},
      {0, false, -2, true},
      {0, false, -1, true},
      {1, false, -1, true}}},
    {{{-1, true, 0, false},
      {-1, true, -1, true},
      {0, false, -3, true},
      {0, false, -2, true},
      {0, false, -1, true},
      {1, false, -3, true},
      {1, false, -2, true},
      {1, false, -1, true}}},
    {{{-3, true, 0, false},
      {-2, true, 0, false},
      {-1, true, 0, false},
      {0, false, -2, true},
      {0, false, -1, true},
      {1, false, -1, true},
      {2, false, -1, true},
      {3, false, -1, true}}},
}};

} // namespace

// The standard eight-module shape whose last module is at (row, column).
int TBitMatrixParser::readUtah(int row, int column, int numRows, int numColumns) {
  static constexpr std::array<std::array<int, 2>, 8> offsets{
      {{-2, -2}, {-2, -1}, {-1, -2}, {-1, -1}, {-1, 0}, {0, -2}, {0, -1}, {0, 0}}};
  int value = 0;
  // The offsets are zero or negative and the caller passes a position inside the matrix, so only
  // the top and left edges can be crossed.
  for (const auto &[dRow, dColumn] : offsets)
    value = push(value, readModule(row + dRow, column + dColumn, numRows, numColumns));
  return value;
}

// Corner shape 1 .. 4.
int TBitMatrixParser::readCorner(int corner, int numRows, int numColumns) {
  int value = 0;
  for (const TCornerModule &m : cornerShapes[static_cast<std::size_t>(corner - 1)])
    value = push(value, readModule(m.rowFromEnd ? numRows + m.row : m.row,
                                   m.columnFromEnd ? numColumns + m.column : m.column, numRows,
                                   numColumns));
  return value;
}

TBytes TBitMatrixParser::readCodewords() {
  if (Fversion == nullptr)
    return {};
  const int total = Fversion->totalCodewords();
  TBytes result;
  result.reserve(static_cast<std::size_t>(total));
  // Without this, marks from an earlier call would make the sweeps skip their modules and the
  // result would come out short.
  readMappingMatrix->clear();

  const int numRows = mappingBitMatrix->height();
  const int numColumns = mappingBitMatrix->width();
  int row = 4;
  int column = 0;
  bool corner1Read = false;
  bool corner2Read = false;
  bool corner3Read = false;
  bool corner4Read = false;
  const auto append = [&result](int value) { result.push_back(static_cast<std::uint8_t>(value)); };

  // The walk ends once both coordinates are past the matrix. With 8x8 it reads (4,0), (2,2), (0,4)
  // going up, (1,7), (3,5), (5,3), (7,1) going down, then (6,6): eight codewords for 64 modules.
  while (row < numRows || column < numColumns) {
    if (row == numRows && column == 0 && !corner1Read) {
      append(readCorner(1, numRows, numColumns));
      // Steps on along the upward diagonal, so the next pass resumes the sweep from there.
      row -= 2;
      column += 2;
      corner1Read = true;
    } else if (row == numRows - 2 && column == 0 && (numColumns & 3) != 0 && !corner2Read) {
      append(readCorner(2, numRows, numColumns));
      row -= 2;
      column += 2;
      corner2Read = true;
    } else if (row == numRows + 4 && column == 2 && (numColumns & 7) == 0 && !corner3Read) {
      append(readCorner(3, numRows, numColumns));
      row -= 2;
      column += 2;
      corner3Read = true;
    } else if (row == numRows - 2 && column == 0 && (numColumns & 7) == 4 && !corner4Read) {
      // Shares its position with corner 2 but cannot compete with it: a column count with
      // remainder 4 modulo 8 is a multiple of 4, which corner 2 excludes.
      append(readCorner(4, numRows, numColumns));
      row -= 2;
      column += 2;
      corner4Read = true;
    } else {
      // Up and to the right.
      while (row >= 0 && column < numColumns) {
        // A sweep may begin or pass outside the matrix, so the bounds are tested before the mark
        // is looked up.
        if (row < numRows && column >= 0 && !readMappingMatrix->getBit(column, row))
          append(readUtah(row, column, numRows, numColumns));
        row -= 2;
        column += 2;
      }
      row += 1;
      column += 3;
      // Down and to the left.
      while (row < numRows && column >= 0) {
        if (row >= 0 && column < numColumns && !readMappingMatrix->getBit(column, row))
          append(readUtah(row, column, numRows, numColumns));
        row += 2;
        column -= 2;
      }
      row += 3;
      column += 1;
    }
    if (static_cast<int>(result.size()) > total)
      return {};
  }
  if (static_cast<int>(result.size()) != total)
    return {};
  return result;
}

} // namespace ruvqr::Datamatrix::Internal
