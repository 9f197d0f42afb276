// End-to-end: runs the real ruvqr-scan on images rendered with tests/support
// and checks its exact output lines, JSON fields and exit status.

#include "BarcodeFormat.h"
#include "CameraFrame.h"
#include "ImageFile.h"
#include "JsonValue.h"
#include "PngCheck.h"
#include "ProcessRunner.h"
#include "QtImage.h"
#include "ReaderRegistry.h"
#include "SymbolRenderer.h"
#include "TextLines.h"

#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#ifndef RUVQR_SCAN_EXECUTABLE
#error "RUVQR_SCAN_EXECUTABLE must name the ruvqr-scan executable"
#endif

namespace ruvqr::clitest {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;
using testsupport::Lines;
using testsupport::TEncodeOptions;
using testsupport::ToQImage;
using testsupport::TRenderOptions;
using testsupport::TSymbology;

std::string ReadFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Saves through Qt in the format the suffix names ("jpg", "bmp", "gif", "png").
void SaveWithQt(const QImage &image, const fs::path &path, int quality = -1) {
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), nullptr, quality)) << path;
}

TBitmap BlankFrame(int width = 640, int height = 480) {
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y, 0xF0F0F0);
  return bitmap;
}

// A clean QR of `text` centred in a 640 x 480 frame.
testsupport::TRenderedSymbol QrFrame(const std::string &text, const TEncodeOptions &encode = {},
                                     double moduleSize = 4.0) {
  TRenderOptions options;
  options.moduleSize = moduleSize;
  options.frameWidth = 640;
  options.frameHeight = 480;
  return testsupport::RenderSymbol(TSymbology::QrCode, text, options, encode);
}

class ScanCommandTest : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ruvqr-scan-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FDir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(FDir, ignored);
  }

  std::string PathOf(const std::string &name) const { return (FDir / name).string(); }

  std::string WritePng(const TBitmap &bitmap, const std::string &name) const {
    const std::string path = PathOf(name);
    testsupport::WritePng(bitmap, path);
    return path;
  }

  static TProcessResult Scan(const std::vector<std::string> &args, const std::string &input = {}) {
    return RunProcess(RUVQR_SCAN_EXECUTABLE, args, input);
  }

  // "ruvqr-scan: FILE: " + reason + "\n", and only that line.
  static void ExpectSingleError(const std::string &err, const std::string &file,
                                const std::string &reasonPart) {
    const std::vector<std::string> lines = Lines(err);
    ASSERT_EQ(lines.size(), 1u) << err;
    EXPECT_THAT(lines[0], StartsWith("ruvqr-scan: " + file + ": "));
    EXPECT_THAT(lines[0], HasSubstr(reasonPart));
  }

  fs::path FDir;
};

// ---------------------------------------------------------------------------
// Files without a result, and files that cannot be read.

TEST_F(ScanCommandTest, ImageWithNothingGivesNoResult) {
  const std::string path = WritePng(BlankFrame(), "blank.png");

  const TProcessResult text = Scan({path});
  EXPECT_EQ(text.ExitCode, 1);
  EXPECT_EQ(text.Out, "");
  EXPECT_EQ(text.Err, "ruvqr-scan: " + path + ": no barcode found\n");

  const TProcessResult json = Scan({"--json", path});
  EXPECT_EQ(json.ExitCode, 1);
  EXPECT_EQ(json.Out, "") << "JSON lines are for results and read errors only";

  const TProcessResult quiet = Scan({"-q", path});
  EXPECT_EQ(quiet.ExitCode, 1);
  EXPECT_EQ(quiet.Err, "");
}

struct TBadFileCase {
  const char *name;
  // Creates the bad file at the given path (or leaves it missing).
  std::function<void(const fs::path &)> make;
  const char *reasonPart;
};

std::string HalfOf(const std::string &bytes) {
  return bytes.substr(0, bytes.size() / 2);
}

// A compressed picture with much detail, so that half of the file is half of
// the pixel data.
QImage DetailedPicture() {
  QImage image(320, 240, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
  return image;
}

const std::vector<TBadFileCase> &BadFileCases() {
  static const std::vector<TBadFileCase> cases = {
      {"Missing", [](const fs::path &) {}, "No such file or directory"},
      {"Directory", [](const fs::path &p) { fs::create_directory(p); }, "Is a directory"},
      {"Empty", [](const fs::path &p) { WriteBytes(p, ""); }, "empty file"},
      {"NotAnImage",
       [](const fs::path &p) { WriteBytes(p, "this is a text file, not a picture\n"); },
       "not a supported image format"},
      {"TruncatedPng",
       [](const fs::path &p) {
         const fs::path whole = p.string() + ".whole.png";
         SaveWithQt(DetailedPicture(), whole);
         WriteBytes(p, HalfOf(ReadFile(whole)));
       },
       "truncated PNG data"},
      {"DamagedPng",
       [](const fs::path &p) {
         const fs::path whole = p.string() + ".whole.png";
         SaveWithQt(DetailedPicture(), whole);
         std::string bytes = ReadFile(whole);
         const std::size_t idat = bytes.find("IDAT");
         ASSERT_NE(idat, std::string::npos);
         bytes[idat + 100] = static_cast<char>(bytes[idat + 100] ^ 0x55);
         WriteBytes(p, bytes);
       },
       "damaged PNG data (CRC error in IDAT)"},
      {"TruncatedJpeg",
       [](const fs::path &p) {
         const fs::path whole = p.string() + ".whole.jpg";
         SaveWithQt(DetailedPicture(), whole, 95);
         WriteBytes(p, HalfOf(ReadFile(whole)));
       },
       "truncated"},
      // Headers that promise 20000 x 20000 pixels: refused before any pixel
      // memory is taken.
      {"HugePpmHeader",
       [](const fs::path &p) { WriteBytes(p, "P6\n20000 20000\n255\n" + std::string(64, '\0')); },
       "image too large: 20000 x 20000"},
      {"HugePngHeader",
       [](const fs::path &p) {
         // A real 1 x 1 PNG from Qt whose IHDR size is raised (with a
         // matching CRC, so that only the size is wrong).
         const fs::path small = p.string() + ".small.png";
         SaveWithQt(QImage(1, 1, QImage::Format_RGB32), small);
         std::string bytes = ReadFile(small);
         const std::string big = {'\0', '\0', '\x4e', '\x20'}; // 20000, big-endian
         bytes.replace(16, 4, big);
         bytes.replace(20, 4, big);
         const auto *ihdr = reinterpret_cast<const std::uint8_t *>(bytes.data()) + 12;
         const std::uint32_t crc = cli::PngCrc32({ihdr, 17});
         for (int k = 0; k < 4; ++k)
           bytes[29 + k] = static_cast<char>((crc >> (24 - 8 * k)) & 0xFF);
         WriteBytes(p, bytes);
       },
       "image too large: 20000 x 20000"},
  };
  return cases;
}

class BadFileTest : public ScanCommandTest, public testing::WithParamInterface<TBadFileCase> {};

TEST_P(BadFileTest, IsReportedAndExitsWithTwo) {
  const std::string path = PathOf(std::string(GetParam().name) + ".img");
  GetParam().make(path);

  const TProcessResult text = Scan({path});
  EXPECT_EQ(text.ExitCode, 2);
  EXPECT_EQ(text.Out, "");
  ExpectSingleError(text.Err, path, GetParam().reasonPart);

  const TProcessResult json = Scan({"--json", path});
  EXPECT_EQ(json.ExitCode, 2);
  const std::vector<std::string> lines = Lines(json.Out);
  ASSERT_EQ(lines.size(), 1u) << json.Out;
  const TJsonValue line = ParseJson(lines[0]);
  EXPECT_EQ(line.Object().size(), 2u) << lines[0];
  EXPECT_EQ(line["file"].String(), path);
  EXPECT_THAT(line["error"].String(), HasSubstr(GetParam().reasonPart));
  EXPECT_FALSE(line["error"].String().empty());

  const TProcessResult quiet = Scan({"-q", path});
  EXPECT_EQ(quiet.ExitCode, 2);
  EXPECT_EQ(quiet.Err, "");
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, testing::ValuesIn(BadFileCases()),
                         [](const testing::TestParamInfo<TBadFileCase> &info) {
                           return std::string(info.param.name);
                         });

TEST_F(ScanCommandTest, BatchReportsInOrderAndTheWorstStatusWins) {
  // Blank and unreadable files alternate; with several jobs the answers still
  // come in the order given.
  std::vector<std::string> files;
  std::vector<std::string> expectedErr, expectedJson;
  const std::string blank = WritePng(BlankFrame(320, 240), "blank.png");
  for (int i = 0; i < 12; ++i) {
    if (i % 3 == 1) {
      const std::string missing = PathOf("missing-" + std::to_string(i) + ".png");
      files.push_back(missing);
      expectedErr.push_back("ruvqr-scan: " + missing + ": No such file or directory");
      expectedJson.push_back(missing);
    } else {
      const std::string copy = PathOf("blank-" + std::to_string(i) + ".png");
      fs::copy_file(blank, copy);
      files.push_back(copy);
      expectedErr.push_back("ruvqr-scan: " + copy + ": no barcode found");
    }
  }
  std::vector<std::string> args = {"-j", "3"};
  args.insert(args.end(), files.begin(), files.end());
  const TProcessResult text = Scan(args);
  EXPECT_EQ(text.ExitCode, 2);
  EXPECT_EQ(Lines(text.Err), expectedErr);

  args.insert(args.begin(), "--json");
  const TProcessResult json = Scan(args);
  EXPECT_EQ(json.ExitCode, 2);
  std::vector<std::string> jsonFiles;
  for (const std::string &line : Lines(json.Out))
    jsonFiles.push_back(ParseJson(line)["file"].String());
  EXPECT_EQ(jsonFiles, expectedJson);
}

TEST_F(ScanCommandTest, StandardInputIsReadForDash) {
  const std::string blank = WritePng(BlankFrame(), "blank.png");
  const TProcessResult picture = Scan({"-", "-"}, ReadFile(blank));
  EXPECT_EQ(picture.ExitCode, 1);
  EXPECT_EQ(picture.Err, "ruvqr-scan: -: no barcode found\nruvqr-scan: -: no barcode found\n");

  const TProcessResult garbage = Scan({"--json", "-"}, "definitely not an image");
  EXPECT_EQ(garbage.ExitCode, 2);
  ExpectSingleError(garbage.Err, "-", "not a supported image format");
  EXPECT_EQ(ParseJson(garbage.Out)["file"].String(), "-");

  const TProcessResult nothing = Scan({"-"});
  EXPECT_EQ(nothing.ExitCode, 2);
  ExpectSingleError(nothing.Err, "-", "empty input");
}

// ---------------------------------------------------------------------------
// Usage.

TEST_F(ScanCommandTest, UnknownFormatIsAUsageErrorListingTheValidNames) {
  const std::string blank = WritePng(BlankFrame(), "blank.png");
  const TProcessResult r = Scan({"--formats", "QR_CODE,PDF_417", blank});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Out, "");
  EXPECT_THAT(r.Err, StartsWith("ruvqr-scan: unknown format 'PDF_417' (valid formats: "));
  for (const char *name : {"QR_CODE", "DATA_MATRIX", "CODE_128", "CODE_39", "CODE_93", "ITF",
                           "EAN_13", "EAN_8", "UPC_A", "UPC_E"})
    EXPECT_THAT(r.Err, HasSubstr(name));
  EXPECT_THAT(r.Err, testing::Not(HasSubstr("no barcode found"))) << "no file is scanned";
}

TEST_F(ScanCommandTest, HelpVersionAndMissingFiles) {
  const TProcessResult help = Scan({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_THAT(help.Out, StartsWith("Usage: ruvqr-scan [OPTIONS] FILE...\n"));
  EXPECT_EQ(Scan({"-h"}).Out, help.Out);

  const TProcessResult version = Scan({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out, std::string("ruvqr-scan ") + RUVQR_VERSION + "\n");

  const TProcessResult none = Scan({});
  EXPECT_EQ(none.ExitCode, 2);
  EXPECT_EQ(none.Err,
            "ruvqr-scan: no input files\nTry 'ruvqr-scan --help' for more information.\n");
}

// ---------------------------------------------------------------------------
// Decoding. One row per symbology whose reader exists; a new reader adds a row.

struct TSymbolCase {
  const char *name;
  TSymbology symbology;
  std::string text;
  const char *formatName;
  // A reader still being written: its row is skipped until the engine's
  // registry makes it. A row with false must decode, registered or not.
  bool readerToCome = false;
};

class SymbologyTest : public ScanCommandTest, public testing::WithParamInterface<TSymbolCase> {};

TEST_P(SymbologyTest, DecodesInEveryOutputForm) {
  const TSymbolCase &c = GetParam();
  if (c.readerToCome && CreateReader(BarcodeFormatFromName(c.formatName), nullptr) == nullptr)
    GTEST_SKIP() << "no " << c.formatName << " reader is registered yet";
  TRenderOptions options;
  options.frameWidth = 640;
  options.frameHeight = 480;
  options.moduleSize = testsupport::IsLinear(c.symbology) ? 2.0 : 4.0;
  const auto rendered = testsupport::RenderSymbol(c.symbology, c.text, options);
  const std::string path = WritePng(rendered.image, std::string(c.name) + ".png");

  const TProcessResult text = Scan({path});
  EXPECT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Out, std::string(c.formatName) + ":" + c.text + "\n");
  EXPECT_EQ(text.Err, "");

  const TProcessResult restricted = Scan({"--formats", c.formatName, "--raw", path});
  EXPECT_EQ(restricted.ExitCode, 0);
  EXPECT_EQ(restricted.Out, c.text + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, SymbologyTest,
    testing::Values(
        TSymbolCase{"QrCode", TSymbology::QrCode, "https://example.com/ruvqr", "QR_CODE"},
        TSymbolCase{"Ean13", TSymbology::Ean13, "5901234123457", "EAN_13"},
        TSymbolCase{"Ean8", TSymbology::Ean8, "96385074", "EAN_8"},
        TSymbolCase{"UpcA", TSymbology::UpcA, "036000291452", "UPC_A"},
        TSymbolCase{"UpcE", TSymbology::UpcE, "01234565", "UPC_E"},
        TSymbolCase{"DataMatrix", TSymbology::DataMatrix, "Data Matrix 0123456789", "DATA_MATRIX"}),
    [](const testing::TestParamInfo<TSymbolCase> &info) { return std::string(info.param.name); });

// EAN/UPC add-ons: the metadata in --json, and --ean-extensions deciding
// whether a symbol with an add-on of that length is accepted.
TEST_F(ScanCommandTest, EanAddOnMetadataAndAllowedLengths) {
  TRenderOptions options;
  options.frameWidth = 640;
  options.frameHeight = 480;
  options.moduleSize = 2.0;
  const std::string path =
      WritePng(testsupport::RenderSymbol(TSymbology::Ean13, "978054466825+52495", options).image,
               "ean5.png");

  const TProcessResult json = Scan({"--json", path});
  EXPECT_EQ(json.ExitCode, 0) << json.Err;
  const std::vector<std::string> lines = Lines(json.Out);
  ASSERT_EQ(lines.size(), 1u);
  const TJsonValue result = ParseJson(lines[0]);
  EXPECT_EQ(result["format"].String(), "EAN_13");
  EXPECT_EQ(result["text"].String(), "9780544668256");
  EXPECT_EQ(result["points"].Array().size(), 4u);
  const TJsonValue &metadata = result["metadata"];
  EXPECT_EQ(metadata["UPC_EAN_EXTENSION"].String(), "52495");
  EXPECT_EQ(metadata["SUGGESTED_PRICE"].String(), "$24.95");

  const TProcessResult onlyTwo = Scan({"--ean-extensions", "2", path});
  EXPECT_EQ(onlyTwo.ExitCode, 1);
  EXPECT_EQ(onlyTwo.Out, "");
  const TProcessResult five = Scan({"--ean-extensions", "2,5", "--raw", path});
  EXPECT_EQ(five.ExitCode, 0);
  EXPECT_EQ(five.Out, "9780544668256\n");

  const std::string two = WritePng(
      testsupport::RenderSymbol(TSymbology::Ean13, "590123412345+12", options).image, "ean2.png");
  const TProcessResult issue = Scan({"--json", two});
  ASSERT_EQ(Lines(issue.Out).size(), 1u) << issue.Err;
  const TJsonValue issueResult = ParseJson(Lines(issue.Out)[0]);
  EXPECT_EQ(issueResult["metadata"]["ISSUE_NUMBER"].String(), "12");
  EXPECT_EQ(issueResult["metadata"]["POSSIBLE_COUNTRY"].String(), "PL");
  EXPECT_EQ(Scan({"--ean-extensions", "5", two}).ExitCode, 1);
}

struct TQrTextCase {
  const char *name;
  std::string text;
  TEncodeOptions encode;
  std::vector<std::string> byteSegments; // expected BYTE_SEGMENTS, empty: not checked
};

TEncodeOptions WithEci(int eci) {
  TEncodeOptions o;
  o.eci = eci;
  return o;
}

class QrTextTest : public ScanCommandTest, public testing::WithParamInterface<TQrTextCase> {};

TEST_P(QrTextTest, TextSurvivesEveryOutputForm) {
  const TQrTextCase &c = GetParam();
  const auto rendered = QrFrame(c.text, c.encode);
  const std::string path = WritePng(rendered.image, std::string(c.name) + ".png");

  const TProcessResult text = Scan({path});
  EXPECT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Out, "QR_CODE:" + c.text + "\n") << "line breaks are printed as they are";

  const TProcessResult raw = Scan({"--raw", path});
  EXPECT_EQ(raw.Out, c.text + "\n");

  const TProcessResult json = Scan({"--json", path});
  EXPECT_EQ(json.ExitCode, 0);
  const std::vector<std::string> lines = Lines(json.Out);
  ASSERT_EQ(lines.size(), 1u) << "a text with line breaks still makes one JSON line";
  const TJsonValue result = ParseJson(lines[0]);
  EXPECT_EQ(result["file"].String(), path);
  EXPECT_EQ(result["format"].String(), "QR_CODE");
  EXPECT_EQ(result["text"].String(), c.text);
  EXPECT_FALSE(DecodeBase64(result["bytes"].String()).empty());
  EXPECT_GE(result["ms"].Number(), 0.0);
  const auto &box = rendered.placement.quietZoneCorners;
  ASSERT_GE(result["points"].Array().size(), 3u);
  for (const TJsonValue &point : result["points"].Array()) {
    ASSERT_EQ(point.Array().size(), 2u);
    EXPECT_GT(point.Array()[0].Number(), box[0].x);
    EXPECT_LT(point.Array()[0].Number(), box[2].x);
    EXPECT_GT(point.Array()[1].Number(), box[0].y);
    EXPECT_LT(point.Array()[1].Number(), box[2].y);
  }
  const TJsonValue &metadata = result["metadata"];
  EXPECT_THAT(metadata["ERROR_CORRECTION_LEVEL"].String(), testing::AnyOf("L", "M", "Q", "H"));
  if (!c.byteSegments.empty()) {
    std::vector<std::string> segments;
    for (const TJsonValue &segment : metadata["BYTE_SEGMENTS"].Array())
      segments.push_back(DecodeBase64(segment.String()));
    EXPECT_EQ(segments, c.byteSegments);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QrTextTest,
    testing::Values(TQrTextCase{"Ascii", "RuvWebCamQR 0123456789", {}, {}},
                    TQrTextCase{"MultiLine", "first line\nsecond line\r\nthird", {}, {}},
                    TQrTextCase{"Latin1",
                                "Gr\xC3\xBC\xC3\x9F"
                                "e, caf\xC3\xA9",
                                {},
                                {"Gr\xFC\xDF"
                                 "e, caf\xE9"}},
                    TQrTextCase{"Kanji",
                                "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86"
                                "\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88",
                                {},
                                {}},
                    TQrTextCase{"Utf8Eci",
                                "\xC3\x9C"
                                "ber \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC",
                                WithEci(26),
                                {}},
                    TQrTextCase{
                        "ControlCharacters", "tab\there \x01 \"quoted\" back\\slash", {}, {}}),
    [](const testing::TestParamInfo<TQrTextCase> &info) { return std::string(info.param.name); });

struct TImageFormatCase {
  const char *name;
  const char *fileName;
  std::function<void(const TBitmap &, const fs::path &)> write;
};

class ImageFormatTest : public ScanCommandTest,
                        public testing::WithParamInterface<TImageFormatCase> {};

TEST_P(ImageFormatTest, IsLoadedAndDecoded) {
  const std::string text = "image format check";
  const auto rendered = QrFrame(text);
  const std::string path = PathOf(GetParam().fileName);
  GetParam().write(rendered.image, path);
  const TProcessResult r = Scan({path});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "QR_CODE:" + text + "\n");
}

// Light modules fully transparent (and black underneath): only a loader that
// lays transparency over white sees the symbol.
void WriteTransparentPng(const TBitmap &bitmap, const fs::path &path) {
  QImage image = ToQImage(bitmap).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) > 128)
        image.setPixel(x, y, qRgba(0, 0, 0, 0));
  SaveWithQt(image, path);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImageFormatTest,
    testing::Values(
        TImageFormatCase{"Png", "qr.png",
                         [](const TBitmap &b, const fs::path &p) { testsupport::WritePng(b, p); }},
        TImageFormatCase{"Pgm", "qr.pgm",
                         [](const TBitmap &b, const fs::path &p) { testsupport::WritePgm(b, p); }},
        TImageFormatCase{"Ppm", "qr.ppm",
                         [](const TBitmap &b, const fs::path &p) { testsupport::WritePpm(b, p); }},
        TImageFormatCase{
            "Jpeg", "qr.jpg",
            [](const TBitmap &b, const fs::path &p) { SaveWithQt(ToQImage(b), p, 85); }},
        TImageFormatCase{"Bmp", "qr.bmp",
                         [](const TBitmap &b, const fs::path &p) { SaveWithQt(ToQImage(b), p); }},
        TImageFormatCase{"GreyJpeg", "qr-grey.jpg",
                         [](const TBitmap &b, const fs::path &p) {
                           SaveWithQt(ToQImage(b).convertToFormat(QImage::Format_Grayscale8), p,
                                      90);
                         }},
        TImageFormatCase{"PaletteGif", "qr.gif",
                         [](const TBitmap &b, const fs::path &p) {
                           // GIF writing may be missing from Qt; then write a
                           // palette PNG, which takes the same path.
                           const QImage indexed =
                               ToQImage(b).convertToFormat(QImage::Format_Indexed8);
                           if (!indexed.save(QString::fromStdString(p.string()), "GIF"))
                             SaveWithQt(indexed, p.string() + ".png");
                           if (!fs::exists(p))
                             fs::rename(p.string() + ".png", p);
                         }},
        TImageFormatCase{"TransparentPng", "qr-alpha.png", WriteTransparentPng},
        TImageFormatCase{"WrongSuffix", "qr-really-a-png.jpg",
                         [](const TBitmap &b, const fs::path &p) { testsupport::WritePng(b, p); }}),
    [](const testing::TestParamInfo<TImageFormatCase> &info) {
      return std::string(info.param.name);
    });

TEST_F(ScanCommandTest, QrFromStandardInputAndInAMixedBatch) {
  const auto rendered = QrFrame("from a pipe");
  const std::string qr = WritePng(rendered.image, "qr.png");
  const TProcessResult piped = Scan({"-"}, ReadFile(qr));
  EXPECT_EQ(piped.ExitCode, 0) << piped.Err;
  EXPECT_EQ(piped.Out, "QR_CODE:from a pipe\n");

  const std::string blank = WritePng(BlankFrame(), "blank.png");
  const std::string missing = PathOf("missing.png");
  const TProcessResult batch = Scan({"--json", "-j", "2", blank, qr, missing, qr});
  EXPECT_EQ(batch.ExitCode, 2);
  const std::vector<std::string> lines = Lines(batch.Out);
  ASSERT_EQ(lines.size(), 3u) << batch.Out;
  EXPECT_EQ(ParseJson(lines[0])["text"].String(), "from a pipe");
  EXPECT_EQ(ParseJson(lines[1])["file"].String(), missing);
  EXPECT_TRUE(ParseJson(lines[1]).Has("error"));
  EXPECT_EQ(ParseJson(lines[2])["file"].String(), qr);
  EXPECT_EQ(Lines(batch.Err),
            (std::vector<std::string>{"ruvqr-scan: " + blank + ": no barcode found",
                                      "ruvqr-scan: " + missing + ": No such file or directory"}));
}

TEST_F(ScanCommandTest, CropCenterScansOnlyTheWindowsSquare) {
  // A 640 x 480 camera frame: the window scans the square (176, 96)-(464, 384).
  const auto centred = testsupport::MakeCameraFrame(TSymbology::QrCode, "in the middle", 4.0);
  const std::string centredPath = WritePng(centred.image, "centred.png");
  const TProcessResult inside = Scan({"--crop-center", "--json", centredPath});
  EXPECT_EQ(inside.ExitCode, 0) << inside.Err;
  const TJsonValue result = ParseJson(Lines(inside.Out).at(0));
  EXPECT_EQ(result["text"].String(), "in the middle");
  // Points refer to the whole image, not to the square.
  const auto &box = centred.placement.quietZoneCorners;
  for (const TJsonValue &point : result["points"].Array()) {
    EXPECT_GT(point.Array()[0].Number(), box[0].x);
    EXPECT_LT(point.Array()[0].Number(), box[2].x);
    EXPECT_GT(point.Array()[1].Number(), box[0].y);
    EXPECT_LT(point.Array()[1].Number(), box[2].y);
  }

  // The same symbol in the frame's corner, outside the square.
  const auto corner = testsupport::MakeCameraFrame(TSymbology::QrCode, "in the corner", 3.0,
                                                   testsupport::TPointF{80, 80});
  const std::string cornerPath = WritePng(corner.image, "corner.png");
  EXPECT_EQ(Scan({cornerPath}).Out, "QR_CODE:in the corner\n");
  const TProcessResult cropped = Scan({"--crop-center", cornerPath});
  EXPECT_EQ(cropped.ExitCode, 1);
  EXPECT_EQ(cropped.Out, "");
}

} // namespace
} // namespace ruvqr::clitest
