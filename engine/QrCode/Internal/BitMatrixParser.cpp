/*
 * Turns the module matrix into codewords: format information gives the data mask, the version
 * gives the layout of function modules, and the remaining modules are read in placement order.
 * Format information, and a version decoded from its blocks, are remembered until setMirror.
 * readCodewords leaves the borrowed matrix unmasked, even when it returns empty after unmasking,
 * and remask restores it. The mirrored flag affects format and version reads but not codewords, so
 * a mirrored symbol needs its format and version read first and then mirror() before
 * readCodewords.
 */
#include "QrCode/Internal/BitMatrixParser.h"

#include "QrCode/Internal/DataMask.h"
#include "QrCode/Internal/Version.h"

namespace ruvqr::QrCode::Internal {

std::unique_ptr<TBitMatrixParser> TBitMatrixParser::createBitMatrixParser(TBitMatrix &bitMatrix) {
  const int dimension = bitMatrix.height();
  // Sizes are 17 + 4 * version, so 21, 25, 29 and so on, which all leave 1 when divided by 4.
  if (dimension < 21 || (dimension & 0x03) != 1)
    return nullptr;
  return std::make_unique<TBitMatrixParser>(bitMatrix);
}

int TBitMatrixParser::copyBit(int i, int j, int versionBits) const {
  // The bit is appended at the low end, so the first module read becomes the most significant bit.
  const bool bit = mirrored ? BitMatrix->getBit(j, i) : BitMatrix->getBit(i, j);
  return bit ? (versionBits << 1) | 0x1 : versionBits << 1;
}

const TFormatInformation *TBitMatrixParser::readFormatInformation() {
  if (parsedFormatInfo)
    return parsedFormatInfo.get();

  // Copy 1: row 8 from the left, then column 8 upwards, around the timing
  // patterns.
  int formatInfoBits1 = 0;
  for (int i = 0; i < 6; ++i)
    formatInfoBits1 = copyBit(i, 8, formatInfoBits1);
  // Index 6 is skipped in both directions because the timing patterns cross there; 6 + 3 + 6
  // modules make the 15 bits.
  formatInfoBits1 = copyBit(7, 8, formatInfoBits1);
  formatInfoBits1 = copyBit(8, 8, formatInfoBits1);
  formatInfoBits1 = copyBit(8, 7, formatInfoBits1);
  for (int j = 5; j >= 0; --j)
    formatInfoBits1 = copyBit(8, j, formatInfoBits1);

  // Copy 2: column 8 from the bottom, then row 8 at the right.
  const int dimension = BitMatrix->height();
  int formatInfoBits2 = 0;
  // Seven modules of column 8 and then eight of row 8 give the same 15 bits as the first copy.
  const int jMin = dimension - 7;
  for (int j = dimension - 1; j >= jMin; --j)
    formatInfoBits2 = copyBit(8, j, formatInfoBits2);
  for (int i = dimension - 8; i < dimension; ++i)
    formatInfoBits2 = copyBit(i, 8, formatInfoBits2);

  parsedFormatInfo = TFormatInformation::decodeFormatInformation(formatInfoBits1, formatInfoBits2);
  return parsedFormatInfo.get();
}

const TVersion *TBitMatrixParser::readVersion() {
  if (parsedVersion != nullptr)
    return parsedVersion;

  const int dimension = BitMatrix->height();
  const int provisionalVersion = (dimension - 17) / 4;
  if (provisionalVersion < 1)
    return nullptr;
  // Small versions carry no version blocks, so the size alone decides: 25 gives (25 - 17) / 4 = 2.
  if (provisionalVersion <= 6)
    return &TVersion::getVersionForNumber(provisionalVersion);

  // The block beside the top-right finder pattern first, then the one beside
  // the bottom-left finder pattern; most significant bit first.
  for (const bool bottomLeft : {false, true}) {
    int versionBits = 0;
    for (int k = 17; k >= 0; --k) {
      const TVersion::TModule m = TVersion::versionInformationModule(dimension, k, bottomLeft);
      versionBits = copyBit(m.x, m.y, versionBits);
    }
    const TVersion *theParsedVersion = TVersion::decodeVersionInformation(versionBits);
    // A decoded version must also agree with the matrix size; otherwise the other block is tried.
    if (theParsedVersion != nullptr && theParsedVersion->DimensionForVersion() == dimension) {
      parsedVersion = theParsedVersion;
      return parsedVersion;
    }
  }
  return nullptr;
}

TBytes TBitMatrixParser::readCodewords() {
  const TFormatInformation *formatInfo = readFormatInformation();
  if (formatInfo == nullptr)
    return {};
  const TVersion *version = readVersion();
  if (version == nullptr)
    return {};

  const int dimension = BitMatrix->height();
  // The matrix must still be masked at this point. A second unmasking would put the mask back, so
  // remask has to come between two calls.
  TDataMask::forReference(formatInfo->DataMask()).unmaskBitMatrix(*BitMatrix, dimension);
  unmasked = true;

  const TBitMatrix functionPattern = version->buildFunctionPattern();
  const int total = version->TotalCodewords();
  TBytes result(static_cast<size_t>(total));
  int resultOffset = 0;
  int currentByte = 0;
  int bitsRead = 0;
  bool readingUp = true;
  // Column pairs from the right edge leftwards, zig-zagging up and down; the
  // vertical timing pattern column is skipped.
  for (int j = dimension - 1; j > 0; j -= 2) {
    // The dimension is odd, so j runs 20, 18, ... 8 in the smallest symbol; stepping from 6 to 5
    // makes the remaining pairs (5,4), (3,2) and (1,0).
    if (j == 6)
      --j;
    for (int count = 0; count < dimension; ++count) {
      const int i = readingUp ? dimension - 1 - count : count;
      for (int col = 0; col < 2; ++col) {
        if (functionPattern.getBit(j - col, i))
          continue;
        ++bitsRead;
        currentByte <<= 1;
        if (BitMatrix->getBit(j - col, i))
          currentByte |= 1;
        if (bitsRead == 8) {
          if (resultOffset < total)
            result[static_cast<size_t>(resultOffset)] = static_cast<uint8_t>(currentByte);
          // The offset advances past total too, so that surplus codewords show up in the final
          // comparison. Fewer than eight leftover bits are dropped.
          ++resultOffset;
          bitsRead = 0;
          currentByte = 0;
        }
      }
    }
    readingUp = !readingUp;
  }
  if (resultOffset != total)
    return {};
  return result;
}

void TBitMatrixParser::remask() {
  // Only a matrix that readCodewords has unmasked is masked again.
  if (!parsedFormatInfo || !unmasked)
    return;
  TDataMask::forReference(parsedFormatInfo->DataMask())
      .unmaskBitMatrix(*BitMatrix, BitMatrix->height());
  unmasked = false;
}

void TBitMatrixParser::setMirror(bool mirror) {
  // remask needs the format information forgotten here, so it has to run before this call if the
  // matrix is unmasked.
  parsedVersion = nullptr;
  parsedFormatInfo.reset();
  mirrored = mirror;
}

void TBitMatrixParser::mirror() {
  // Visiting one side of the diagonal handles each pair once; where two modules differ, flipping
  // both equals swapping them. The matrix has to be square.
  for (int x = 0; x < BitMatrix->width(); ++x)
    for (int y = x + 1; y < BitMatrix->height(); ++y)
      if (BitMatrix->getBit(x, y) != BitMatrix->getBit(y, x)) {
        BitMatrix->flip(y, x);
        BitMatrix->flip(x, y);
      }
}

} // namespace ruvqr::QrCode::Internal
