#pragma once
// Decodes one input file: loads it, optionally cuts out the centre square the
// camera window scans, and runs the engine once with the options' hints.
// Never throws: every failure ends up in the outcome.

#include "ImageLoader.h"
#include "MultipleReader.h"
#include "ReadResult.h"
#include "ReaderRegistry.h"
#include "ScanOptions.h"

#include <QByteArray>
#include <memory>
#include <string>

namespace ruvqr::cli {

struct TFileOutcome {
  enum class TStatus {
    Decoded,     // Result holds the symbol (with Multi: Results holds them all)
    NotFound,    // the image was read and holds no symbol we could decode
    DecodeError, // the image was read; the engine raised an error (Error)
    Unreadable   // the file could not be read as an image (Error)
  };
  TStatus Status = TStatus::NotFound;
  std::unique_ptr<TReadResult> Result;
  bool Multi = false;   // every symbol was asked for (--multi)
  TReadResults Results; // with Multi: every symbol, in reading order
  std::string Error;
  double Milliseconds = 0; // time spent in the engine
  int OffsetX = 0;         // where the scanned area starts in the image
  int OffsetY = 0;
};

class TFileScanner {
public:
  // `standardInput`: the bytes read from standard input, used for file "-";
  // may be null when no file is "-". `budget` (may be null) bounds the
  // pixels that parallel scans hold at once. `readers` makes the engine's
  // readers (the registry's unless a test wants others).
  TFileScanner(const TScanOptions &options, const QByteArray *standardInput,
               TPixelBudget *budget = nullptr, TReaderFactory readers = CreateReader)
      : FOptions(options), FStandardInput(standardInput),
        FLoader(TImageLoader::kDefaultMaxPixels, budget), FReaders(std::move(readers)) {}

  TFileOutcome Scan(const std::string &file) const;

private:
  const TScanOptions &FOptions;
  const QByteArray *FStandardInput;
  TImageLoader FLoader;
  TReaderFactory FReaders;
};

} // namespace ruvqr::cli
