#include "Datamatrix/Internal/BitMatrixParser.h"

#include "Exceptions.h"

namespace ruvqr::Datamatrix::Internal {

TBitMatrixParser::TBitMatrixParser(const TBitMatrix &BitMatrix) {
  const int dimension = BitMatrix.height();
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
  const int regionsRows = Fversion->symbolSizeRows() / regionRows;
  const int regionsColumns = Fversion->symbolSizeColumns() / regionColumns;
  auto result =
      std::make_unique<TBitMatrix>(regionsColumns * regionColumns, regionsRows * regionRows);
  for (int regionRow = 0; regionRow < regionsRows; ++regionRow) {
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
    column += 4 - ((numRows + 4) & 7);
  }
  if (column < 0) {
    column += numColumns;
    row += 4 - ((numColumns + 4) & 7);
  }
  readMappingMatrix->setBit(column, row, true);
  return mappingBitMatrix->getBit(column, row);
}

namespace {

// Shifts the next module into the codeword being assembled.
inline int push(int value, bool bit) {
  return (value << 1) | (bit ? 1 : 0);
}

} // namespace

// The standard eight-module shape whose last module is at (row, column).
int TBitMatrixParser::readUtah(int row, int column, int numRows, int numColumns) {
  int value = 0;
  value = push(value, readModule(row - 2, column - 2, numRows, numColumns));
  value = push(value, readModule(row - 2, column - 1, numRows, numColumns));
  value = push(value, readModule(row - 1, column - 2, numRows, numColumns));
  value = push(value, readModule(row - 1, column - 1, numRows, numColumns));
  value = push(value, readModule(row - 1, column, numRows, numColumns));
  value = push(value, readModule(row, column - 2, numRows, numColumns));
  value = push(value, readModule(row, column - 1, numRows, numColumns));
  value = push(value, readModule(row, column, numRows, numColumns));
  return value;
}

int TBitMatrixParser::readCorner1(int numRows, int numColumns) {
  int value = 0;
  value = push(value, readModule(numRows - 1, 0, numRows, numColumns));
  value = push(value, readModule(numRows - 1, 1, numRows, numColumns));
  value = push(value, readModule(numRows - 1, 2, numRows, numColumns));
  value = push(value, readModule(0, numColumns - 2, numRows, numColumns));
  value = push(value, readModule(0, numColumns - 1, numRows, numColumns));
  value = push(value, readModule(1, numColumns - 1, numRows, numColumns));
  value = push(value, readModule(2, numColumns - 1, numRows, numColumns));
  value = push(value, readModule(3, numColumns - 1, numRows, numColumns));
  return value;
}

int TBitMatrixParser::readCorner2(int numRows, int numColumns) {
  int value = 0;
  value = push(value, readModule(numRows - 3, 0, numRows, numColumns));
  value = push(value, readModule(numRows - 2, 0, numRows, numColumns));
  value = push(value, readModule(numRows - 1, 0, numRows, numColumns));
  value = push(value, readModule(0, numColumns - 4, numRows, numColumns));
  value = push(value, readModule(0, numColumns - 3, numRows, numColumns));
  value = push(value, readModule(0, numColumns - 2, numRows, numColumns));
  value = push(value, readModule(0, numColumns - 1, numRows, numColumns));
  value = push(value, readModule(1, numColumns - 1, numRows, numColumns));
  return value;
}

int TBitMatrixParser::readCorner3(int numRows, int numColumns) {
  int value = 0;
  value = push(value, readModule(numRows - 1, 0, numRows, numColumns));
  value = push(value, readModule(numRows - 1, numColumns - 1, numRows, numColumns));
  value = push(value, readModule(0, numColumns - 3, numRows, numColumns));
  value = push(value, readModule(0, numColumns - 2, numRows, numColumns));
  value = push(value, readModule(0, numColumns - 1, numRows, numColumns));
  value = push(value, readModule(1, numColumns - 3, numRows, numColumns));
  value = push(value, readModule(1, numColumns - 2, numRows, numColumns));
  value = push(value, readModule(1, numColumns - 1, numRows, numColumns));
  return value;
}

int TBitMatrixParser::readCorner4(int numRows, int numColumns) {
  int value = 0;
  value = push(value, readModule(numRows - 3, 0, numRows, numColumns));
  value = push(value, readModule(numRows - 2, 0, numRows, numColumns));
  value = push(value, readModule(numRows - 1, 0, numRows, numColumns));
  value = push(value, readModule(0, numColumns - 2, numRows, numColumns));
  value = push(value, readModule(0, numColumns - 1, numRows, numColumns));
  value = push(value, readModule(1, numColumns - 1, numRows, numColumns));
  value = push(value, readModule(2, numColumns - 1, numRows, numColumns));
  value = push(value, readModule(3, numColumns - 1, numRows, numColumns));
  return value;
}

TBytes TBitMatrixParser::readCodewords() {
  if (Fversion == nullptr)
    return {};
  const int total = Fversion->totalCodewords();
  TBytes result;
  result.reserve(static_cast<std::size_t>(total));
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

  while (row < numRows || column < numColumns) {
    if (row == numRows && column == 0 && !corner1Read) {
      append(readCorner1(numRows, numColumns));
      row -= 2;
      column += 2;
      corner1Read = true;
    } else if (row == numRows - 2 && column == 0 && (numColumns & 3) != 0 && !corner2Read) {
      append(readCorner2(numRows, numColumns));
      row -= 2;
      column += 2;
      corner2Read = true;
    } else if (row == numRows + 4 && column == 2 && (numColumns & 7) == 0 && !corner3Read) {
      append(readCorner3(numRows, numColumns));
      row -= 2;
      column += 2;
      corner3Read = true;
    } else if (row == numRows - 2 && column == 0 && (numColumns & 7) == 4 && !corner4Read) {
      append(readCorner4(numRows, numColumns));
      row -= 2;
      column += 2;
      corner4Read = true;
    } else {
      // Up and to the right.
      while (row >= 0 && column < numColumns) {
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
