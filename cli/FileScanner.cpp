/*
 * Works in two guarded stages, loading and then decoding, and turns a std::exception from either
 * into a status and message in the returned outcome. A load failure returns early, with offsets
 * and time left at zero.
 */
#include "FileScanner.h"

#include "ScanManager.h"
#include "ScanSquare.h"

#include <chrono>
#include <exception>
#include <new>

namespace ruvqr::cli {

TFileOutcome TFileScanner::Scan(const std::string &file) const {
  TFileOutcome outcome;
  TLoadedImage loaded;
  try {
    if (file == "-")
      loaded = FStandardInput != nullptr ? FLoader.LoadBytes(*FStandardInput)
                                         : TLoadedImage::Failure("standard input not read");
    else
      loaded = FLoader.LoadFile(file);
  } catch (const std::bad_alloc &) {
    // Caught ahead of std::exception, its base class, which would otherwise take this case too.
    loaded = TLoadedImage::Failure("not enough memory to load the image");
  } catch (const std::exception &e) {
    loaded = TLoadedImage::Failure(std::string("cannot load image: ") + e.what());
  }
  if (!loaded.Bitmap) {
    outcome.Status = TFileOutcome::TStatus::Unreadable;
    outcome.Error = std::move(loaded.Error);
    return outcome;
  }

  TBitmap bitmap = std::move(*loaded.Bitmap);
  // Moving from the optional leaves it engaged, so it is emptied here. The budget reservation in
  // loaded stays held until Scan returns, covering the decode.
  loaded.Bitmap.reset();
  if (FOptions.CropCenter) {
    // The camera window's scan square.
    const TScanSquare square = CentreSquare(bitmap.Width(), bitmap.Height());
    // The square is taken first because this replaces the bitmap it is measured on.
    bitmap = CropCentreSquare(bitmap);
    outcome.OffsetX = square.left;
    outcome.OffsetY = square.top;
  }

  // Loading and cropping are not timed; building the manager is, and so is a scan that throws.
  const auto start = std::chrono::steady_clock::now();
  try {
    TScanManager manager(TBarcodeFormat::NONE, BuildHints(FOptions), FReaders);
    outcome.Multi = FOptions.Multi;
    bool found = false;
    if (FOptions.Multi) {
      outcome.Results = manager.ScanAll(bitmap);
      found = !outcome.Results.empty();
    } else {
      outcome.Result = manager.Scan(bitmap);
      found = outcome.Result != nullptr;
    }
    outcome.Status = found ? TFileOutcome::TStatus::Decoded : TFileOutcome::TStatus::NotFound;
  } catch (const std::bad_alloc &) {
    outcome.Status = TFileOutcome::TStatus::DecodeError;
    outcome.Error = "decoder error: not enough memory";
  } catch (const std::exception &e) {
    outcome.Status = TFileOutcome::TStatus::DecodeError;
    outcome.Error = std::string("decoder error: ") + e.what();
  }
  outcome.Milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return outcome;
}

} // namespace ruvqr::cli
