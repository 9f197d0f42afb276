#pragma once
// Holds one reader per symbology and tries them in turn, first every
// reader's plain pass, then every reader's retries, then every reader's last
// look; the reader that succeeds moves to the front of the list.

#include "MultipleReader.h"
#include "ReaderRegistry.h"

#include <optional>
#include <vector>

namespace ruvqr {

class TMultiFormatReader : public IReader {
public:
  using TReaderList = std::vector<std::shared_ptr<IReader>>;

  explicit TMultiFormatReader(TReaderFactory factory = CreateReader);

  // The current hints (not owned; nullptr = none).
  const TDecodeHints *hints() const { return FHints; }
  // Stores the dictionary (not owned: it must outlive its use here) and
  // builds a new reader list from it: the readers of POSSIBLE_FORMATS in a
  // fixed order, or all readers when that names none.
  void setHints(const TDecodeHints *value);

  // Sets the hints to nullptr (all readers, no hints), then decodes.
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image) override;
  // Stores `hints` as the current hints without rebuilding the list, then
  // decodes. A null result when no list has been built yet.
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *hints) override;
  // Decodes with the current hints and list (the flag is not consulted).
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, bool WithHints);
  // Only the attempts of `pass` of every reader of the list, with `hints`
  // stored as the current hints (as decode(image, hints) does). Every
  // decode above runs the plain pass of all readers, then their retries,
  // then their last looks.
  std::unique_ptr<TReadResult> decodePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                          TReadPass pass) override;
  // The same with the current hints.
  std::unique_ptr<TReadResult> decodePass(TBinaryBitmap &image, TReadPass pass);
  // Builds the list with no hints when none exists yet, then decodes.
  std::unique_ptr<TReadResult> DecodeWithState(TBinaryBitmap &image);

  // Every symbol that any reader of the list finds, with the current hints:
  // what the plain passes find, then what the retries and then the last
  // looks find, each pass's results reader by reader in the order of the
  // list, which stays as it is.
  // Readers without IMultipleReader give at most their one symbol.
  TReadResults decodeMultiple(TBinaryBitmap &image);
  // Only what the attempts of `pass` find, in the order of the list.
  TReadResults decodeMultiple(TBinaryBitmap &image, TReadPass pass);

  // Calls reset on every reader of the list.
  void reset() override;
  // Releases all readers; there is no list afterwards.
  void FreeReaders();

  // The reader list, in the order it is tried; nullptr when there is none.
  const TReaderList *readers() const { return FReaders ? &*FReaders : nullptr; }

private:
  std::unique_ptr<TReadResult> decodeInternal(TBinaryBitmap &image);
  std::unique_ptr<TReadResult> decodeInternal(TBinaryBitmap &image, TReadPass pass);

  TReaderFactory FFactory;
  const TDecodeHints *FHints = nullptr;
  std::optional<TReaderList> FReaders;
};

} // namespace ruvqr
