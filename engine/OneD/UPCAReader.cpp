/*
 * Turns the reads of an embedded EAN-13 reader into UPC-A results. The calls that yield one result
 * hand their arguments to that reader and pass what comes back through toUpcA. The pass for
 * several symbols runs in the base class instead and then leaves a note on the bitmap.
 */
#include "OneD/UPCAReader.h"

namespace ruvqr::OneD {

// Null stays null, and an empty text or another first digit hands the same object back. For
// example, 0036000291452 becomes 036000291452.
std::unique_ptr<TReadResult> TUPCAReader::toUpcA(std::unique_ptr<TReadResult> result) {
  if (!result)
    return nullptr;
  const std::string &text = result->text();
  if (text.empty() || text[0] != '0')
    return result;
  auto upcA =
      std::make_unique<TReadResult>(text.substr(1), result->rawBytes(), result->resultPoints(),
                                    TBarcodeFormat::UPC_A, result->timeStamp());
  // The constructor call above carries no metadata, so an add-on's text or a country would be lost
  // without this copy.
  upcA->putAllMetaData(result->ResultMetaData());
  return upcA;
}

std::unique_ptr<TReadResult> TUPCAReader::decodePass(TBinaryBitmap &image,
                                                      const TDecodeHints *hints, TReadPass pass) {
  return toUpcA(ean13Reader.decodePass(image, hints, pass));
}

TReadResults TUPCAReader::decodeMultiplePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                             TReadPass pass) {
  TReadResults results = TUPCEANReader::decodeMultiplePass(image, hints, pass);
  // The note is left after the pass even when nothing was found; the last argument tells the two
  // cases apart.
  image.NoteMade(TEAN13Reader::ALL_SYMBOLS_WORK, static_cast<int>(pass), hints, !results.empty());
  return results;
}

std::unique_ptr<TReadResult> TUPCAReader::decodeRow(int rowNumber, const IBitArray &row,
                                                    const TRowRuns &runs,
                                                    const TDecodeHints *hints) {
  return toUpcA(ean13Reader.decodeRow(rowNumber, row, runs, hints));
}

std::unique_ptr<TReadResult> TUPCAReader::DoDecodeRow(int rowNumber, const IBitArray &row,
                                                      const TGuardRange &startGuardRange,
                                                      const TDecodeHints *hints) {
  return toUpcA(ean13Reader.DoDecodeRow(rowNumber, row, startGuardRange, hints));
}

// No digit is dropped here: the leading 0 goes only in toUpcA, once a whole result exists.
int TUPCAReader::DecodeMiddle(const IBitArray &row, const TGuardRange &startRange,
                              std::string &resultString) {
  return ean13Reader.DecodeMiddle(row, startRange, resultString);
}

} // namespace ruvqr::OneD
