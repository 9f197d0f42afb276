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
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *) override {
    if (image.Width() == 200)
      throw Exception("Format exception");
    if (image.Width() == 201)
      throw std::bad_alloc();
    return std::make_unique<TReadResult>("fine", TBytes{}, TResultPointArray{},
                                         TBarcodeFormat::QR_CODE);
  }
  void reset() override {}
};

class FileScannerTest : public testing::Test {
protected:
  void SetUp() override {
    FDir =
        fs::temp_directory_path() / ("ruvqr-filescanner-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }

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
  const TFileScanner scanner(
      options, nullptr, nullptr, [](TBarcodeFormat format, const TDecodeHints *) {
        return format == TBarcodeFormat::QR_CODE ? std::make_shared<TWidthReader>() : nullptr;
      });
  const std::string failing = Picture(200);
  const TFileOutcome format = scanner.Scan(failing);
  EXPECT_EQ(format.Status, TFileOutcome::TStatus::DecodeError);
  EXPECT_EQ(format.Error, "decoder error: Format exception");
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
  ASSERT_EQ(next.Status, TFileOutcome::TStatus::Decoded);
  EXPECT_EQ(next.Result->text(), "fine");
}

TEST(CenterCropTest, MatchesTheWindowsSquare) {
  // The test support renders camera frames with its own copy of the rule.
  for (const auto &[w, h] : std::vector<std::pair<int, int>>{
           {640, 480}, {480, 640}, {641, 479}, {1920, 1080}, {5, 3}, {1, 1}, {0, 0}, {3, 1000}}) {
    const TCropRect ours = CenterCrop(w, h);
    const testsupport::TCropRect window = testsupport::CentreSquare(w, h);
    EXPECT_EQ(ours.Left, window.left) << w << "x" << h;
    EXPECT_EQ(ours.Top, window.top) << w << "x" << h;
    EXPECT_EQ(ours.Side, window.side) << w << "x" << h;
  }
}

} // namespace
} // namespace ruvqr::cli
