// Scanning one file: engine errors stay with their file, and the centre crop
// follows the window's rule.

#include "CameraFrame.h"
#include "Exceptions.h"
#include "FileScanner.h"
#include "ImageFile.h"
#include "ResultFormatter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>

namespace ruvqr::cli {
namespace {

namespace fs = std::filesystem;

// A reader whose answer depends on the image width: 200 px raises the
// decoder's "Format exception", 201 px runs out of memory, anything else
// "decodes" a fixed text.
class TWidthReader : public IReader {
public:
  using IReader::decode;
  // The picture's width picks the outcome, so a test steers this reader only through the size of
  // the file it writes. A picture 300 wide passes both checks and returns "fine".
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *) override {
    if (image.Width() == 200)
      throw Exception("Format exception");
    // bad_alloc carries no decoder message, so the text the test expects for it, "not enough
    // memory", has to come from the scanner.
    if (image.Width() == 201)
      throw std::bad_alloc();
    return std::make_unique<TReadResult>("fine", TBytes{}, TResultPointArray{},
                                         TBarcodeFormat::QR_CODE);
  }
  void reset() override {}
};

// A reader that notes the size of the image it is given.
class TSizeReader : public IReader {
public:
  using IReader::decode;
  // Writes through both pointers without a null check, so Width and Height must be set before the
  // first decode. A second call overwrites the sizes of the first.
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *) override {
    *Width = image.Width();
    *Height = image.Height();
    return std::make_unique<TReadResult>("seen", TBytes{}, TResultPointArray{},
                                         TBarcodeFormat::QR_CODE);
  }
  void reset() override {}
  // Points at an int owned by the test, which must outlive every reader that holds it.
  int *Width = nullptr;
  int *Height = nullptr;
};

class FileScannerTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in separate processes
    // out of each other's directory.
    FDir =
        fs::temp_directory_path() / ("ruvqr-filescanner-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }

  // Writes a bitmap of the given width, always 100 high, and returns its path. The name depends on
  // the width alone, so asking twice for one width in a test rewrites the same file.
  std::string Picture(int width) const {
    const std::string path = (FDir / ("w" + std::to_string(width) + ".ppm")).string();
    TBitmap bitmap(width, 100);
    testsupport::WritePpm(bitmap, path);
    return path;
  }

  fs::path FDir;
};

TEST_F(FileScannerTest, EngineErrorsAreReportedForTheirFileAndScanningGoesOn) {
  TScanOptions options;
  // The factory returns a reader for QR_CODE and null for other formats, so only TWidthReader can
  // answer. All three scans share this one scanner, which is what shows that an error leaves it
  // usable.
  const TFileScanner scanner(
      options, nullptr, nullptr, [](TBarcodeFormat format, const TDecodeHints *) {
        return format == TBarcodeFormat::QR_CODE ? std::make_shared<TWidthReader>() : nullptr;
      });
  const std::string failing = Picture(200);
  const TFileOutcome format = scanner.Scan(failing);
  EXPECT_EQ(format.Status, TFileOutcome::TStatus::DecodeError);
  EXPECT_EQ(format.Error, "decoder error: Format exception");
  // Text mode puts the error on Err and leaves Out empty, while JSON mode reports the same outcome
  // as a line on Out.
  const TFileReport text = FormatOutcome(failing, format, TOutputMode::Text, false);
  EXPECT_EQ(text.Out, "");
  EXPECT_EQ(text.Err, "ruvqr-scan: " + failing + ": decoder error: Format exception\n");
  const TFileReport json = FormatOutcome(failing, format, TOutputMode::Json, false);
  EXPECT_EQ(json.Out,
            "{\"file\":\"" + failing + "\",\"error\":\"decoder error: Format exception\"}\n");

  const TFileOutcome memory = scanner.Scan(Picture(201));
  EXPECT_EQ(memory.Status, TFileOutcome::TStatus::DecodeError);
  EXPECT_EQ(memory.Error, "decoder error: not enough memory");

  const TFileOutcome next = scanner.Scan(Picture(300));
  // Must be an ASSERT, because the next line dereferences Result.
  ASSERT_EQ(next.Status, TFileOutcome::TStatus::Decoded);
  EXPECT_EQ(next.Result->text(), "fine");
}

TEST_F(FileScannerTest, CropCenterScansTheWindowsSquareAndReportsWhereItStarts) {
  TScanOptions options;
  options.CropCenter = true;
  // No image has a size of -1, so a reader that was never called shows up in the size checks.
  int seenWidth = -1, seenHeight = -1;
  const TFileScanner scanner(options, nullptr, nullptr,
                             [&](TBarcodeFormat format, const TDecodeHints *) {
                               if (format != TBarcodeFormat::QR_CODE)
                                 return std::shared_ptr<IReader>();
                               auto reader = std::make_shared<TSizeReader>();
                               reader->Width = &seenWidth;
                               reader->Height = &seenHeight;
                               return std::shared_ptr<IReader>(reader);
                             });
  const TFileOutcome outcome = scanner.Scan(Picture(500)); // 500 x 100: square 60 at (220, 20)
  ASSERT_EQ(outcome.Status, TFileOutcome::TStatus::Decoded);
  EXPECT_EQ(seenWidth, 60);
  EXPECT_EQ(seenHeight, 60);
  // The square is centred: (500 - 60) / 2 = 220 across and (100 - 60) / 2 = 20 down.
  EXPECT_EQ(outcome.OffsetX, 220);
  EXPECT_EQ(outcome.OffsetY, 20);
}

} // namespace
} // namespace ruvqr::cli
