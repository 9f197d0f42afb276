// Many scans at once on different threads, as the window's overlapping scan
// workers and ruvqr-scan's parallel jobs run them: each thread has its own
// scan manager, every reader's shared tables (code tables, fields, version
// tables) are used by all threads at once, starting with their first use.
// Every concurrent scan must give what a scan on its own gives; built under
// ThreadSanitizer (preset "tsan") the same test finds races that happen not
// to change a result.

#include "BarcodeFormat.h"
#include "CameraFrame.h"
#include "ReadResult.h"
#include "ReaderRegistry.h"
#include "ScanManager.h"
#include "SymbolEncoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

struct TFrame {
  std::string name;
  TBarcodeFormat format; // NONE: the frame holds no symbol
  std::string text;      // the encoded text (2-D symbols only: linear readers may add digits)
  TBitmap crop;
};

struct TOutcome {
  bool found = false;
  TBarcodeFormat format = TBarcodeFormat::NONE;
  std::string text;
  bool operator==(const TOutcome &) const = default;
};

void PrintTo(const TOutcome &o, std::ostream *os) {
  *os << (o.found ? BarcodeFormatName(o.format) + " \"" + o.text + "\"" : std::string("nothing"));
}

// The window's hints: every reader, try harder, no rotation. Odd threads add
// inversion and a character set, as other callers do.
std::unique_ptr<TScanManager> MakeManager(bool variant) {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  if (variant) {
    (*hints)[TDecodeHintType::ENABLE_INVERSION] = std::monostate{};
    (*hints)[TDecodeHintType::CHARACTER_SET] = std::string("ISO-8859-1");
  }
  return std::make_unique<TScanManager>(TBarcodeFormat::NONE, std::move(hints));
}

TOutcome ScanOnce(const TFrame &frame, bool variant) {
  TBitmap copy = frame.crop;
  const std::unique_ptr<TReadResult> result = MakeManager(variant)->Scan(copy);
  if (!result)
    return {};
  return {true, result->BarcodeFormat(), result->text()};
}

TFrame Frame(std::string name, TSymbology symbology, TBarcodeFormat format, std::string text,
             double moduleSize = 3.0, const TEncodeOptions &encode = {}) {
  TFrame frame{std::move(name), format, text, {}};
  frame.crop = CropCentreSquare(MakeCameraFrame(symbology, text, moduleSize, {}, encode).image);
  return frame;
}

std::vector<TFrame> Frames() {
  std::vector<TFrame> frames;
  TEncodeOptions eci;
  eci.eci = 26;
  TEncodeOptions kanji;
  kanji.qrEcc = TQrEcc::H;
  TEncodeOptions appended;
  appended.structuredAppend = TStructuredAppend{1, 3, "90"};
  TEncodeOptions version10;
  version10.qrVersion = 10;
  TEncodeOptions gs1;
  gs1.gs1 = true;
  frames.push_back(Frame("qr_numeric", TSymbology::QrCode, TBarcodeFormat::QR_CODE, "0123456789"));
  frames.push_back(Frame("qr_eci_utf8", TSymbology::QrCode, TBarcodeFormat::QR_CODE,
                         "Gr\xC3\xBC\xC3\x9F"
                         "e \xE6\x9D\xB1\xE4\xBA\xAC",
                         3.0, eci));
  frames.push_back(Frame("qr_kanji", TSymbology::QrCode, TBarcodeFormat::QR_CODE,
                         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 4.0, kanji));
  frames.push_back(Frame("qr_structured_append", TSymbology::QrCode, TBarcodeFormat::QR_CODE,
                         "PART 1", 4.0, appended));
  frames.push_back(Frame("qr_version10", TSymbology::QrCode, TBarcodeFormat::QR_CODE,
                         "https://example.org/a/long/enough/path?for=version&ten=1", 4.0,
                         version10));
  frames.push_back(
      Frame("datamatrix", TSymbology::DataMatrix, TBarcodeFormat::DATA_MATRIX, "DM 1234 abc", 4.0));
  frames.push_back(Frame("datamatrix_gs1", TSymbology::DataMatrix, TBarcodeFormat::DATA_MATRIX,
                         "[01]09501101530003", 4.0, gs1));
  frames.push_back(Frame("code128", TSymbology::Code128, TBarcodeFormat::CODE_128, "RUV-128", 2.0));
  frames.push_back(Frame("code39", TSymbology::Code39, TBarcodeFormat::CODE_39, "RUV39", 2.0));
  frames.push_back(Frame("code93", TSymbology::Code93, TBarcodeFormat::CODE_93, "RUV93", 2.0));
  frames.push_back(Frame("itf", TSymbology::Itf, TBarcodeFormat::ITF, "12345678", 2.0));
  frames.push_back(Frame("ean13", TSymbology::Ean13, TBarcodeFormat::EAN_13, "590123412345", 2.0));
  frames.push_back(Frame("ean8", TSymbology::Ean8, TBarcodeFormat::EAN_8, "9638507", 2.0));
  frames.push_back(Frame("upca", TSymbology::UpcA, TBarcodeFormat::UPC_A, "03600029145", 2.0));
  frames.push_back(Frame("upce", TSymbology::UpcE, TBarcodeFormat::UPC_E, "0123456", 2.0));
  // A frame without a symbol: camera noise over a grey ground.
  TRenderOptions blank = CameraFrameOptions(640, 480, 7);
  blank.noiseSigma = 12;
  TFrame empty{"no_symbol", TBarcodeFormat::NONE, "", {}};
  empty.crop = CropCentreSquare(RenderGrid(TModuleGrid::FromStrings({"."}), blank).image);
  frames.push_back(std::move(empty));
  return frames;
}

bool HasReader(TBarcodeFormat format) {
  return format != TBarcodeFormat::NONE && CreateReader(format, nullptr) != nullptr;
}

TEST(ConcurrentScan, EveryThreadGetsTheResultOfAScanAlone) {
  const std::vector<TFrame> frames = Frames();
  constexpr int kThreads = 6;
  constexpr int kRounds = 2;

  // All threads start together so that the engine's tables are first used
  // by several threads at once; each walks the frames from another start.
  std::vector<std::vector<std::optional<TOutcome>>> seen(
      kThreads, std::vector<std::optional<TOutcome>>(frames.size()));
  std::vector<std::string> errors(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads)
        std::this_thread::yield();
      try {
        for (int round = 0; round < kRounds; ++round)
          for (std::size_t k = 0; k < frames.size(); ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(t) * 5) % frames.size();
            const TOutcome outcome = ScanOnce(frames[i], t % 2 == 1);
            std::optional<TOutcome> &first = seen[t][i];
            if (!first)
              first = outcome;
            else if (!(*first == outcome))
              errors[t] +=
                  frames[i].name + ": another result in round " + std::to_string(round) + "\n";
          }
      } catch (const std::exception &e) {
        errors[t] += std::string("exception: ") + e.what() + "\n";
      }
    });
  }
  for (std::thread &thread : threads)
    thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(errors[t], "") << "thread " << t;

  // Now each frame alone, for reference.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(frames[i].name);
    for (int variant = 0; variant < 2; ++variant) {
      const TOutcome alone = ScanOnce(frames[i], variant == 1);
      for (int t = variant; t < kThreads; t += 2)
        EXPECT_EQ(seen[t][i], alone) << "thread " << t;
      if (HasReader(frames[i].format)) {
        EXPECT_TRUE(alone.found);
        EXPECT_EQ(alone.format, frames[i].format);
        if (frames[i].format == TBarcodeFormat::QR_CODE) {
          EXPECT_EQ(alone.text, frames[i].text);
        }
      } else if (frames[i].format == TBarcodeFormat::NONE) {
        EXPECT_FALSE(alone.found);
      }
    }
  }
}

} // namespace
