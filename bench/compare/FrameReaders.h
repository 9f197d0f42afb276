#pragma once
// The readers the comparison runs on each frame: the engine through its scan
// manager (two hint sets), ZBar and libdmtx. Each returns what it read and
// the time its decoding call took, as processor time of the calling thread
// (other programs on a shared machine hardly change it) and as wall time.
// Setting up the call (wrapping the pixels, creating a scan manager) is not
// timed.

#include "Bitmap.h"
#include "GreyImage.h"

#include <memory>
#include <string>
#include <vector>

namespace ruvqr::bench {

// One frame, held once in memory: the grey levels (ZBar's Y800, libdmtx's
// 8-bit image) and the same levels as a 24-bit bitmap (B = G = R) for the
// engine, whose luminance conversion gives back exactly these levels.
struct TFrame {
  TGreyImage grey;
  TBitmap bitmap;
};

struct TSymbolRead {
  std::string format; // engine format names (QR_CODE, EAN_13, ...); others as the peer names them
  std::string text;   // UTF-8; EAN/UPC add-on digits appended to the main digits
};

struct TReadOutput {
  std::vector<TSymbolRead> symbols;
  double milliseconds = 0;     // processor time of this thread
  double wallMilliseconds = 0; // elapsed time
  bool error = false;          // the reader threw (counted as no result)
};

class IFrameReader {
public:
  virtual ~IFrameReader() = default;
  virtual std::string Name() const = 0;
  // True when the reader is run on frames of this group (table row); a peer
  // is not run where it cannot read anything, except on symbol-free frames.
  virtual bool Runs(const std::string &group) const = 0;
  // True when the reader reads this group's symbology at all (the read-rate
  // target applies only there).
  virtual bool ReadsGroup(const std::string &group) const = 0;
  virtual TReadOutput Read(TFrame &frame) = 0;
};

// The engine with the window's hints (TRY_HARDER + TRY_HARDER_WITHOUT_ROTATION)
// or with TRY_HARDER alone; every format.
std::unique_ptr<IFrameReader> CreateEngineReader(bool windowHints);
// The engine's TScanManager::ScanAll with TRY_HARDER (as ruvqr-scan --multi
// runs it): every symbol of the frame. Named "engine-all".
std::unique_ptr<IFrameReader> CreateEngineAllReader();
// ZBar's image scanner with its default symbologies, UPC-A reported as
// UPC-A and the 2- and 5-digit add-ons on.
std::unique_ptr<IFrameReader> CreateZbarReader();
// libdmtx: regions searched until the first one decodes or `timeoutMs` passes;
// with `allRegions`, every region until none is left or the time is up.
std::unique_ptr<IFrameReader> CreateDmtxReader(int timeoutMs, bool allRegions = false);

// Where the QR reader loses a frame, from its stages run one by one on the
// hybrid binarizer's matrix: "not-located" (the detector finds no symbol),
// "located-not-decoded" (sampled, but the codewords do not decode) or
// "decoded-alone" (the stages read it; lost elsewhere).
std::string QrStage(TFrame &frame);

// The window's scan of its centre square: a new scan manager with the
// window's hints and every format, timed (processor time) with its creation.
// True when something was read.
bool ScanLikeWindow(TBitmap &crop, double &milliseconds);

} // namespace ruvqr::bench
