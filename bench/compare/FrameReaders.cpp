/*
 * Runs the engine, ZBar and libdmtx over the same frame behind one interface, so that their
 * results can be compared text by text. A Read() prepares its library's input, starts a stopwatch,
 * makes the decoding call and then turns the library's results into format and text pairs. Engine
 * readers take the frame's bitmap, while the two peers take its grey pixels without owning them,
 * so the frame must outlive the call. Format names are mapped to the engine's, add-on digits are
 * joined to the main digits, and library failures end up in the error flag. Two separate functions
 * rerun the QR stages singly and time one complete scan.
 */
#include "FrameReaders.h"

#include "BarcodeFormat.h"
#include "BinaryBitmap.h"
#include "Common/DetectorResult.h"
#include "DecodeHintType.h"
#include "DecoderResult.h"
#include "HybridBinarizer.h"
#include "QrCode/Internal/Decoder.h"
#include "QrCode/Internal/Detector.h"
#include "RGBLuminanceSource.h"
#include "ReadResult.h"
#include "ScanManager.h"

#include <dmtx.h>
#include <zbar.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <map>

namespace ruvqr::bench {

namespace {

// zbar.h puts its C interface into namespace zbar when compiled as C++.
using namespace zbar;
using TClock = std::chrono::steady_clock;

// The clock counts only the thread that asks, so both readings of a difference must come from the
// same thread, and work done on other threads is not included. Seconds and nanoseconds are both
// brought to milliseconds: 1 s and 500,000,000 ns give 1000 + 500 = 1500.
double ThreadCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Processor and wall time from construction to Stop().
class TStopwatch {
public:
  TStopwatch() : FCpu(ThreadCpuMilliseconds()), FWall(TClock::now()) {}
  // Overwrites both times in the output and leaves the start values alone, so a second call simply
  // measures a longer span from the same start.
  void Stop(TReadOutput &out) const {
    out.milliseconds = ThreadCpuMilliseconds() - FCpu;
    out.wallMilliseconds = std::chrono::duration<double, std::milli>(TClock::now() - FWall).count();
  }

private:
  double FCpu;
  TClock::time_point FWall;
};

// TRY_HARDER is always present. The stored monostate carries no data, so a hint is switched on by
// its key being in the map, and leaving the key out is how it stays off.
std::unique_ptr<TDecodeHints> EngineHints(bool windowHints) {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  if (windowHints)
    (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  return hints;
}

// Add-on digits come from the result's metadata and are appended with no separator, the same form
// MergeAddOn gives ZBar's reads: main digits 9780201379624 with extension 52250 become
// 978020137962452250.
TSymbolRead EngineSymbol(const TReadResult &result) {
  TSymbolRead read{BarcodeFormatName(result.BarcodeFormat()), result.text()};
  if (const TResultMetaData *meta = result.ResultMetaData()) {
    // The cast gives null both when there is no extension entry and when the entry is not a
    // string, so in either case the text stays as the main digits.
    const auto extension = std::dynamic_pointer_cast<IStringMetadata>(
        meta->Get(TResultMetadataType::UPC_EAN_EXTENSION));
    if (extension)
      read.text += extension->Value();
  }
  return read;
}

class TEngineReader final : public IFrameReader {
public:
  explicit TEngineReader(bool windowHints) : FWindowHints(windowHints) {}
  std::string Name() const override { return FWindowHints ? "engine" : "engine-tryharder"; }
  bool Runs(const std::string &) const override { return true; }
  bool ReadsGroup(const std::string &) const override { return true; }

  TReadOutput Read(TFrame &frame) override {
    TReadOutput out;
    // A new manager for every call means no scan state is carried from one frame or repetition to
    // the next. It is built before the stopwatch so that its cost stays out of the time.
    TScanManager manager(TBarcodeFormat::NONE, EngineHints(FWindowHints));
    const TStopwatch watch;
    try {
      const std::unique_ptr<TReadResult> result = manager.Scan(frame.bitmap);
      // Stopped before the result is converted, so building the strings is not charged to the
      // engine. The catch block stops the watch as well, so a failed scan still reports the time
      // it took.
      watch.Stop(out);
      // A null result means nothing was read; it leaves the symbol list empty and is not an error.
      if (result)
        out.symbols.push_back(EngineSymbol(*result));
    } catch (const std::exception &) {
      watch.Stop(out);
      out.error = true;
    }
    return out;
  }

private:
  bool FWindowHints;
};

class TEngineAllReader final : public IFrameReader {
public:
  std::string Name() const override { return "engine-all"; }
  bool Runs(const std::string &) const override { return true; }
  bool ReadsGroup(const std::string &) const override { return true; }

  TReadOutput Read(TFrame &frame) override {
    TReadOutput out;
    // Uses TRY_HARDER without the no-rotation hint, the same set as the reader named
    // engine-tryharder, so those two differ in calling Scan or ScanAll.
    TScanManager manager(TBarcodeFormat::NONE, EngineHints(false));
    const TStopwatch watch;
    try {
      const auto results = manager.ScanAll(frame.bitmap);
      watch.Stop(out);
      for (const auto &result : results)
        out.symbols.push_back(EngineSymbol(*result));
    } catch (const std::exception &) {
      watch.Stop(out);
      out.error = true;
    }
    return out;
  }
};

// Maps ZBar's types to the engine's format names. Both ISBN types count as EAN_13, and both add-on
// lengths share the one name that MergeAddOn searches for. A type outside the table keeps ZBar's
// own name behind a ZBAR_ prefix, so it cannot be mistaken for an engine format.
std::string ZbarFormat(zbar_symbol_type_t type) {
  static const std::map<zbar_symbol_type_t, std::string> kNames{{ZBAR_EAN8, "EAN_8"},
                                                                {ZBAR_UPCE, "UPC_E"},
                                                                {ZBAR_ISBN10, "EAN_13"},
                                                                {ZBAR_UPCA, "UPC_A"},
                                                                {ZBAR_EAN13, "EAN_13"},
                                                                {ZBAR_ISBN13, "EAN_13"},
                                                                {ZBAR_I25, "ITF"},
                                                                {ZBAR_CODE39, "CODE_39"},
                                                                {ZBAR_CODE93, "CODE_93"},
                                                                {ZBAR_CODE128, "CODE_128"},
                                                                {ZBAR_QRCODE, "QR_CODE"},
                                                                {ZBAR_EAN2, "UPC_EAN_EXTENSION"},
                                                                {ZBAR_EAN5, "UPC_EAN_EXTENSION"}};
  const auto it = kNames.find(type);
  return it != kNames.end() ? it->second : std::string("ZBAR_") + zbar_get_symbol_name(type);
}

bool IsEanUpc(const std::string &format) {
  return format == "EAN_13" || format == "EAN_8" || format == "UPC_A" || format == "UPC_E";
}

// ZBar reports an add-on it finds next to an EAN/UPC symbol as a symbol of
// its own; a user joins the two, and so does this.
void MergeAddOn(std::vector<TSymbolRead> &symbols) {
  // Takes the first EAN/UPC symbol and the first add-on in list order, whichever comes first. For
  // example, EAN_13 "4006381333931" and an add-on "12" become the single entry "400638133393112".
  const auto main = std::find_if(symbols.begin(), symbols.end(),
                                 [](const TSymbolRead &s) { return IsEanUpc(s.format); });
  const auto addOn = std::find_if(symbols.begin(), symbols.end(), [](const TSymbolRead &s) {
    return s.format == "UPC_EAN_EXTENSION";
  });
  if (main == symbols.end() || addOn == symbols.end())
    return;
  // Must come before the erase: erasing a vector element invalidates the iterators at and after
  // it, which includes main when the add-on stands earlier in the list.
  main->text += addOn->text;
  symbols.erase(addOn);
}

class TZbarReader final : public IFrameReader {
public:
  // The scanner is created once and reused for every frame, so its set-up is never part of a
  // measured time.
  TZbarReader() : FScanner(zbar_image_scanner_create()) {
    zbar_image_scanner_set_config(FScanner, ZBAR_UPCA, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(FScanner, ZBAR_EAN2, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(FScanner, ZBAR_EAN5, ZBAR_CFG_ENABLE, 1);
  }
  ~TZbarReader() override { zbar_image_scanner_destroy(FScanner); }
  // The class owns a raw scanner handle; a copy would make two destructors destroy the same
  // scanner.
  TZbarReader(const TZbarReader &) = delete;
  TZbarReader &operator=(const TZbarReader &) = delete;

  std::string Name() const override { return "zbar"; }
  // Everything but Data Matrix is run, including the symbol-free frames, where any text returned
  // is a false read.
  bool Runs(const std::string &group) const override { return group != "DATA_MATRIX"; }
  bool ReadsGroup(const std::string &group) const override { return group != "DATA_MATRIX"; }

  TReadOutput Read(TFrame &frame) override {
    TReadOutput out;
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(frame.grey.width),
                        static_cast<unsigned>(frame.grey.height));
    // The null last argument is the cleanup handler: ZBar uses the frame's pixels in place and
    // does not free them. They must stay unchanged until the image is destroyed.
    zbar_image_set_data(image, frame.grey.pixels.data(), frame.grey.pixels.size(), nullptr);
    const TStopwatch watch;
    const int found = zbar_scan_image(FScanner, image);
    watch.Stop(out);
    // A negative count signals a failed scan; zero just means that no symbol was found.
    out.error = found < 0;
    for (const zbar_symbol_t *s = zbar_image_first_symbol(image); s != nullptr;
         s = zbar_symbol_next(s)) {
      const zbar_symbol_type_t type = zbar_symbol_get_type(s);
      // Built from pointer and length, so that data holding zero bytes is not cut short.
      std::string text(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
      if (type == ZBAR_COMPOSITE) {
        // An EAN/UPC symbol with its add-on: main digits, then the add-on's.
        const zbar_symbol_set_t *parts = zbar_symbol_get_components(s);
        // Stays in place only if no main part turns up. Otherwise the part that is not an add-on
        // names the whole symbol, so an EAN-13 with a two-digit add-on is listed as EAN_13 with
        // both texts joined.
        std::string format = "COMPOSITE";
        text.clear();
        for (const zbar_symbol_t *c = parts ? zbar_symbol_set_first_symbol(parts) : nullptr;
             c != nullptr; c = zbar_symbol_next(c)) {
          const zbar_symbol_type_t part = zbar_symbol_get_type(c);
          if (part != ZBAR_EAN2 && part != ZBAR_EAN5)
            format = ZbarFormat(part);
          text += std::string(zbar_symbol_get_data(c), zbar_symbol_get_data_length(c));
        }
        out.symbols.push_back({format, text});
      } else {
        out.symbols.push_back({ZbarFormat(type), text});
      }
    }
    // The symbols belong to the image, so their texts have to be copied into strings before this
    // point.
    zbar_image_destroy(image);
    MergeAddOn(out.symbols);
    return out;
  }

private:
  zbar_image_scanner_t *FScanner;
};

// Data Matrix text without an ECI is ISO 8859-1; libdmtx hands out the bytes.
std::string Latin1ToUtf8(const unsigned char *bytes, std::size_t length) {
  // Code points up to 0xFF need at most two UTF-8 bytes. Byte 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80
  // | 0x29 = 0xA9, while bytes below 0x80 pass through unchanged. The input must be unsigned for
  // the comparison and the shift to work on values above 0x7F.
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = bytes[i];
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

class TDmtxReader final : public IFrameReader {
public:
  TDmtxReader(int timeoutMs, bool allRegions) : FTimeoutMs(timeoutMs), FAllRegions(allRegions) {}
  std::string Name() const override { return "dmtx"; }
  bool Runs(const std::string &group) const override {
    // Not on the symbol-free frames: with nothing to find libdmtx runs until
    // its timeout, which would double the length of a run.
    return group == "DATA_MATRIX";
  }
  bool ReadsGroup(const std::string &group) const override { return group == "DATA_MATRIX"; }

  TReadOutput Read(TFrame &frame) override {
    TReadOutput out;
    // Wraps the frame's grey pixels without copying them, one byte per pixel, so the frame keeps
    // ownership. If this fails, the function returns early with both times still zero.
    DmtxImage *image = dmtxImageCreate(frame.grey.pixels.data(), frame.grey.width,
                                       frame.grey.height, DmtxPack8bppK);
    if (image == nullptr) {
      out.error = true;
      return out;
    }
    dmtxImageSetProp(image, DmtxPropImageFlip, DmtxFlipNone);
    const TStopwatch watch;
    // Creating the decoder falls inside the measured time, unlike wrapping the pixels above.
    DmtxDecode *decode = dmtxDecodeCreate(image, 1);
    if (decode != nullptr) {
      // One deadline is set for the whole frame and shared by all region searches, not renewed for
      // each region. It is handed to the search only, so decoding a region that was already found
      // can run past it.
      DmtxTime timeout = dmtxTimeAdd(dmtxTimeNow(), FTimeoutMs);
      // Without FAllRegions the loop ends at the first decoded symbol; a region that fails to
      // decode adds nothing, so the search goes on. A null region, meaning none left or time up,
      // ends it in both modes.
      while (FAllRegions || out.symbols.empty()) {
        DmtxRegion *region = dmtxRegionFindNext(decode, &timeout);
        if (region == nullptr)
          break;
        if (DmtxMessage *message = dmtxDecodeMatrixRegion(decode, region, DmtxUndefined)) {
          out.symbols.push_back({"DATA_MATRIX", Latin1ToUtf8(message->output, message->outputIdx)});
          dmtxMessageDestroy(&message);
        }
        // Every region found is released here, whether or not it gave a message.
        dmtxRegionDestroy(&region);
      }
      // The decoder works on the image, so it is destroyed first and the image after the watch has
      // stopped.
      dmtxDecodeDestroy(&decode);
    } else {
      out.error = true;
    }
    watch.Stop(out);
    dmtxImageDestroy(&image);
    return out;
  }

private:
  int FTimeoutMs;
  bool FAllRegions;
};

} // namespace

std::unique_ptr<IFrameReader> CreateEngineReader(bool windowHints) {
  return std::make_unique<TEngineReader>(windowHints);
}
std::unique_ptr<IFrameReader> CreateZbarReader() {
  return std::make_unique<TZbarReader>();
}
std::unique_ptr<IFrameReader> CreateEngineAllReader() {
  return std::make_unique<TEngineAllReader>();
}
std::unique_ptr<IFrameReader> CreateDmtxReader(int timeoutMs, bool allRegions) {
  return std::make_unique<TDmtxReader>(timeoutMs, allRegions);
}

// Follows the reader's own path by hand: luminance source, hybrid binarizer, bit matrix, detector,
// decoder. The first stage that returns null decides the answer, and the detector's sampled bits
// are what the decoder receives. The hints are those of CreateEngineReader(true), so the answer
// can be set beside that reader's result.
std::string QrStage(TFrame &frame) {
  try {
    const auto source = TRGBLuminanceSource::CreateFromBitmap(frame.bitmap, frame.bitmap.Width(),
                                                              frame.bitmap.Height());
    TBinaryBitmap binary(std::make_shared<THybridBinarizer>(source));
    const TBitMatrix *matrix = binary.BlackMatrix();
    // The detector takes the matrix by reference, so a null pointer has to be turned away first.
    if (matrix == nullptr)
      return "no-matrix";
    const std::unique_ptr<TDecodeHints> hints = EngineHints(true);
    QrCode::Internal::TDetector detector(*matrix);
    std::unique_ptr<TDetectorResult> located = detector.detect(hints.get());
    if (!located)
      return "not-located";
    QrCode::Internal::TQRDecoder decoder;
    return decoder.decode(located->bits(), hints.get()) ? "decoded-alone" : "located-not-decoded";
  } catch (const std::exception &) {
    return "located-not-decoded";
  }
}

bool ScanLikeWindow(TBitmap &crop, double &milliseconds) {
  // Read before the manager exists, so that its construction counts, in contrast to
  // TEngineReader::Read.
  const double start = ThreadCpuMilliseconds();
  bool found = false;
  try {
    TScanManager manager(TBarcodeFormat::NONE, EngineHints(true));
    found = manager.Scan(crop) != nullptr;
  } catch (const std::exception &) {
    found = false;
  }
  // Placed after the try block so that the time is also set when the scan threw, which counts as
  // nothing found.
  milliseconds = ThreadCpuMilliseconds() - start;
  return found;
}

} // namespace ruvqr::bench
