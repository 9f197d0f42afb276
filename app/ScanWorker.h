#pragma once
// The scan worker: one run per tick of Timer_CheckBarcode, on its own thread.
// It fetches the newest frame on the main thread, cuts out the centre square,
// hands it to the engine with format 0 and the hints TRY_HARDER +
// TRY_HARDER_WITHOUT_ROTATION, and hands what it read back to the main
// thread: the first symbol the engine finds, or, when the worker was started
// for several symbols, every distinct symbol of the square. It reaches the
// main thread only through the gate, so it never touches a window that is
// going away.

#include "Bitmap.h"
#include "MainThreadGate.h"
#include "SymbolOutline.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ruvqr::app {

// The symbols read in the frame's centre square (CropCentreSquare,
// ScanSquare.h), outlined in the frame's coordinates: the engine's first
// result (TScanManager::Scan), or with `several` every distinct symbol in
// reading order (TScanManager::ScanAll). Symbols with an empty text are left
// out; an empty frame gives none. Engine exceptions pass out.
std::vector<TScannedSymbol> ScanCentreSquareSymbols(const TBitmap &frame, bool several);

// The text of the first symbol read in the centre square, or an empty text.
std::string ScanCentreSquare(const TBitmap &frame);
// The same over the whole frame (the screen, a pasted or dropped picture: a
// code can be anywhere in it), outlines in the frame's coordinates.
std::vector<TScannedSymbol> ScanWholeFrameSymbols(const TBitmap &frame, bool several);
// The decoded text of the whole frame, or an empty text.
std::string ScanWholeFrame(const TBitmap &frame);

// The part of a frame a worker scans.
enum class TScanArea { CentreSquare, WholeFrame };

class TScanWorker {
public:
  // Both run on the main thread: `grab` returns the newest frame (empty when
  // there is none), `record` takes what the scan read (at least one symbol)
  // and the time its frame was grabbed.
  using TGrab = std::function<TBitmap()>;
  using TRecord = std::function<void(const TScanReading &reading,
                                     std::chrono::steady_clock::time_point grabbedAt)>;

  TScanWorker(std::shared_ptr<TMainThreadGate> gate, TGrab grab, TRecord record,
              TScanArea area = TScanArea::CentreSquare, bool several = false);

  // One scan: grab, crop, decode, record. Returns without scanning when the
  // gate is closed or there is no frame, and without recording when nothing
  // was read; engine exceptions pass out (the thread running the worker ends
  // quietly).
  void operator()() const;

private:
  std::shared_ptr<TMainThreadGate> FGate;
  TGrab FGrab;
  TRecord FRecord;
  TScanArea FArea;
  bool FSeveral;
};

} // namespace ruvqr::app
