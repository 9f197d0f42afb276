#pragma once
// The scan worker: one run per tick of Timer_CheckBarcode, on its own thread.
// It fetches the newest frame on the main thread, cuts out the centre square,
// hands it to the engine with format 0 and the hints TRY_HARDER +
// TRY_HARDER_WITHOUT_ROTATION, and hands a decoded text back to the main
// thread. It reaches the main thread only through the gate, so it never
// touches a window that is going away.

#include "Bitmap.h"
#include "MainThreadGate.h"
#include "ReadResult.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace ruvqr::app {

// The decoded text of the frame's centre square (CropCentreSquare, ScanSquare.h), or an empty text
// when the frame is empty or nothing was decoded. Engine exceptions pass out.
std::string ScanCentreSquare(const TBitmap &frame);
// The same scan's whole result, or nullptr.
std::unique_ptr<TReadResult> ScanCentreSquareResult(const TBitmap &frame);

class TScanWorker {
public:
  // Both run on the main thread: `grab` returns the newest frame (empty when
  // there is none), `record` takes a decoded text, the human-readable form of
  // its GS1 data (empty when it has none) and the time its frame was grabbed.
  using TGrab = std::function<TBitmap()>;
  using TRecord = std::function<void(const QString &text, const QString &gs1Hri,
                                     std::chrono::steady_clock::time_point grabbedAt)>;

  TScanWorker(std::shared_ptr<TMainThreadGate> gate, TGrab grab, TRecord record);

  // One scan: grab, crop, decode, record. Returns without scanning when the
  // gate is closed or there is no frame; engine exceptions pass out (the
  // thread running the worker ends quietly).
  void operator()() const;

private:
  std::shared_ptr<TMainThreadGate> FGate;
  TGrab FGrab;
  TRecord FRecord;
};

} // namespace ruvqr::app
