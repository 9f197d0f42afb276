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

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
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

// Runs the real ruvqr-scan on good, blank, damaged and hostile input and checks its output lines,
// messages and exit status. The free functions build the input: they render symbols, save pictures
// through Qt or assemble GIF, BMP and PNG bytes by hand. ScanCommandTest gives each test its own
// folder and starts the program; the parameterised fixtures derive from it and take their rows
// from tables. The tests share one status scheme: 0 when everything was decoded, 1 when a file
// held no barcode, 2 for unreadable files and usage errors, with the highest winning in a batch.
std::string ReadFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is closed when the function returns, so the bytes are in the file before a scanner is
// started on it. An empty string still creates the file, with length zero.
void WriteBytes(const fs::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Saves through Qt in the format the suffix names ("jpg", "bmp", "gif", "png").
void SaveWithQt(const QImage &image, const fs::path &path, int quality = -1) {
  // With a null format Qt goes by the suffix of the path. ASSERT_TRUE leaves only this helper on
  // failure; the calling test is marked as failed but runs on.
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), nullptr, quality)) << path;
}

// Pixels are set one by one to a light grey, so the frame is uniform and holds nothing to decode.
// The size is a parameter because the tests also need very small frames.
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

// Base of all fixtures in this program. It is deliberately free of a parameter type, so that each
// parameterised fixture can add its own through WithParamInterface.
class ScanCommandTest : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ruvqr-scan-test-XXXXXX").string();
    // mkdtemp writes the final name over the XXXXXX, which is why pattern is a modifiable string
    // and is copied to FDir afterwards. A failure here is fatal, and GoogleTest then skips the
    // test body.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FDir = pattern;
  }
  void TearDown() override {
    // Receives the error that remove_all would otherwise throw; a left-over folder does not fail a
    // test.
    std::error_code ignored;
    fs::remove_all(FDir, ignored);
  }

  // Only joins the names and creates nothing, so it also serves for files that are meant to be
  // missing.
  std::string PathOf(const std::string &name) const { return (FDir / name).string(); }

  std::string WritePng(const TBitmap &bitmap, const std::string &name) const {
    const std::string path = PathOf(name);
    // The qualification is needed: inside the class the plain name WritePng finds this member,
    // which takes other arguments.
    testsupport::WritePng(bitmap, path);
    return path;
  }

  // The input is what the program reads for "-". Left out, it is the empty string, so standard
  // input then has no content.
  static TProcessResult Scan(const std::vector<std::string> &args, const std::string &input = {}) {
    return RunProcess(RUVQR_SCAN_EXECUTABLE, args, input);
  }

  // "ruvqr-scan: FILE: " + reason + "\n", and only that line.
  static void ExpectSingleError(const std::string &err, const std::string &file,
                                const std::string &reasonPart) {
    const std::vector<std::string> lines = Lines(err);
    // Fatal, because lines[0] is read next. The failure ends this helper only, not the test that
    // called it.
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

  // Every file gets its JSON line, also one without a symbol.
  const TProcessResult json = Scan({"--json", path});
  EXPECT_EQ(json.ExitCode, 1);
  const std::vector<std::string> lines = Lines(json.Out);
  ASSERT_EQ(lines.size(), 1u) << json.Out;
  const TJsonValue line = ParseJson(lines[0]);
  // Exactly three fields: file, found and ms. A new field in the line for a file without a symbol
  // has to be counted here.
  EXPECT_EQ(line.Object().size(), 3u) << lines[0];
  EXPECT_EQ(line["file"].String(), path);
  EXPECT_FALSE(line["found"].Bool());
  // The time spent looking, as a decoded file's line gives it: a whole
  // frame's search takes more than the microsecond its three decimals show.
  EXPECT_GT(line["ms"].Number(), 0.0) << lines[0];

  // Quiet mode drops the message but must leave the exit status at 1.
  const TProcessResult quiet = Scan({"-q", path});
  EXPECT_EQ(quiet.ExitCode, 1);
  EXPECT_EQ(quiet.Err, "");
}

// One way for a file to be unreadable, paired with a part of the message it must cause. The file
// is made by a function and not stored as bytes, because some rows need a folder, no file at all,
// or a picture saved by Qt at run time.
struct TBadFileCase {
  const char *name;
  // Creates the bad file at the given path (or leaves it missing).
  std::function<void(const fs::path &)> make;
  const char *reasonPart;
};

// Rounds down for an odd length, so 155 bytes give 77. The front half keeps the file's signature,
// so the format is still recognised and only the end is missing.
std::string HalfOf(const std::string &bytes) {
  return bytes.substr(0, bytes.size() / 2);
}

// A compressed picture with much detail, so that half of the file is half of
// the pixel data.
QImage DetailedPicture() {
  // The three channels follow different formulas, each reduced modulo 256, so neighbouring pixels
  // rarely repeat and the compressed file stays large.
  QImage image(320, 240, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
  return image;
}

// A GIF of grey levels, written by hand (Qt has no GIF writer): a 256-level
// palette and 9-bit LZW codes, with a clear code often enough that the code
// width never grows.
std::string MakeGif(int width, int height) {
  std::string out = "GIF89a";
  // GIF stores numbers with the low byte first: 320 is 0x0140 and is written as 40 01.
  const auto put16 = [&](int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  put16(width);
  put16(height);
  // The top bit announces a global palette, and the low three bits, 7, give its size as 2^(7+1) =
  // 256 entries.
  out += "\xF7";
  // The count is given explicitly because a string literal would end at its first NUL and add
  // nothing.
  out += std::string(2, '\0');
  // Entry i is the grey (i, i, i), so a pixel's code is also its brightness.
  for (int i = 0; i < 256; ++i)
    out += std::string(3, static_cast<char>(i));
  out += ',';
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  out += '\0';
  out += '\x08'; // minimum code size
  std::string data;
  std::uint32_t bits = 0;
  int count = 0;
  // Packs 9-bit codes with the lowest bit first. At most 7 bits are left over between calls, so
  // bits holds 16 at the most. The first code, 256, emits the byte 0x00 and leaves a single 1 bit
  // with count at 1.
  const auto code = [&](std::uint32_t c) {
    bits |= c << count;
    for (count += 9; count >= 8; count -= 8, bits >>= 8)
      data += static_cast<char>(bits & 0xFF);
  };
  // With a minimum code size of 8, code 256 clears the table and code 257 ends the data. The
  // stream has to open with a clear code.
  code(256);
  int sinceClear = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // After 250 pixels a clear code goes out before the next one, and that pixel counts as the
      // first of the new run. A decoder adds an entry for each code after the first, so 250 codes
      // fill 258 to 506. That stays below 512, where codes would become 10 bits wide and this
      // writer would no longer match.
      if (sinceClear++ == 250) {
        code(256);
        sinceClear = 1;
      }
      // The mask keeps the value in 0 to 255, the literal codes. A larger one could be taken for
      // the clear or end code.
      code(static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF));
    }
  code(257);
  // The last code rarely ends on a byte boundary; without this flush its remaining bits would be
  // lost.
  if (count > 0)
    data += static_cast<char>(bits & 0xFF);
  // GIF data travels in blocks with a one-byte length in front, hence at most 255 bytes each. The
  // zero length written after the loop ends the list, and ';' ends the file.
  for (std::size_t i = 0; i < data.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - i);
    out += static_cast<char>(n);
    out += data.substr(i, n);
  }
  out += '\0';
  out += ';';
  return out;
}

// A BMP header (24 bits per pixel, uncompressed) declaring width x height,
// followed by `dataBytes` bytes of pixels.
std::string BmpHeader(std::int32_t width, std::int32_t height, std::size_t dataBytes) {
  std::string out = "BM";
  // BMP stores its numbers with the lowest byte first, so the shifts run upwards, unlike those in
  // PngChunk.
  const auto put32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
      out += static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  const auto put16 = [&](std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
  };
  // The file size field tells the truth about dataBytes: 54 is the 14-byte file header plus the
  // 40-byte picture header. Only width and height can then disagree with the pixels present.
  put32(static_cast<std::uint32_t>(54 + dataBytes));
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<std::uint32_t>(width));
  put32(static_cast<std::uint32_t>(height));
  put16(1);
  put16(24);
  // Six zero fields of four bytes complete the 40-byte header: 4 + 4 + 4 + 2 + 2 + 24 = 40. The
  // first of them, compression, means uncompressed when zero.
  for (int k = 0; k < 6; ++k)
    put32(0);
  return out + std::string(dataBytes, '\0');
}

// A PNG chunk with its length and CRC.
std::string PngChunk(const std::string &type, const std::string &body) {
  std::string out;
  // PNG numbers start with the highest byte. The length counts the body alone, without type and
  // CRC, so an empty IEND chunk has length 0.
  for (int k = 3; k >= 0; --k)
    out += static_cast<char>((body.size() >> (8 * k)) & 0xFF);
  // The CRC covers type and body but not the length. The joined string is a named variable because
  // PngCrc32 is handed a pointer into it.
  const std::string typed = type + body;
  const std::uint32_t crc =
      cli::PngCrc32({reinterpret_cast<const std::uint8_t *>(typed.data()), typed.size()});
  out += typed;
  for (int k = 3; k >= 0; --k)
    out += static_cast<char>((crc >> (8 * k)) & 0xFF);
  return out;
}

// A grey 8-bit PNG header (IHDR) of the given size, chunks well formed.
std::string PngWithHeader(std::uint32_t width, std::uint32_t height, const std::string &idat) {
  std::string ihdr;
  // Two 4-byte sizes and the five bytes appended below make the 13 bytes an IHDR body must have.
  for (const std::uint32_t v : {width, height})
    for (int k = 3; k >= 0; --k)
      ihdr += static_cast<char>((v >> (8 * k)) & 0xFF);
  // The length 5 has to be passed because the bytes include NULs, at which the constructor would
  // otherwise stop. They mean 8 bits, grey, and the standard compression, filter and no
  // interlacing.
  ihdr += std::string("\x08\x00\x00\x00\x00", 5);
  // Signature and CRCs are right for any arguments, so a reader can object only to the size or to
  // the content of idat.
  return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", ihdr) + PngChunk("IDAT", idat) +
         PngChunk("IEND", "");
}

// The rows are built when the tests are registered, before any test folder exists. That is why
// each holds a function, which BadFileTest calls later with a path in its own folder.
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
         // The intact picture is saved beside the target under a name with a real suffix, since Qt
         // picks the format from it and the target itself ends in ".img".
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
         // The type name takes 4 bytes, so this is byte 96 of the chunk's data. XOR with a
         // non-zero mask is certain to change it, while the stored CRC stays as it was; length and
         // type are untouched, so the chunk is still found.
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
         // Written as a character list because a literal starting with NUL would give an empty
         // string. 0x4E20 is 20000.
         const std::string big = {'\0', '\0', '\x4e', '\x20'}; // 20000, big-endian
         // Width is at offset 16: 8 bytes of signature, 4 of length and 4 of type come first.
         // Height follows at 20. Both replacements keep the length, so the later offsets stay
         // valid.
         bytes.replace(16, 4, big);
         bytes.replace(20, 4, big);
         // The CRC starts at the chunk type, offset 12, and spans 4 + 13 = 17 bytes. It must be
         // computed after the sizes were changed, and is stored right behind the body, at 12 + 17
         // = 29.
         const auto *ihdr = reinterpret_cast<const std::uint8_t *>(bytes.data()) + 12;
         const std::uint32_t crc = cli::PngCrc32({ihdr, 17});
         for (int k = 0; k < 4; ++k)
           bytes[29 + k] = static_cast<char>((crc >> (24 - 8 * k)) & 0xFF);
         WriteBytes(p, bytes);
       },
       "image too large: 20000 x 20000"},
      // Hostile files as a new user (or a broken camera tool) makes them.
      {"OnlyPngSignature", [](const fs::path &p) { WriteBytes(p, "\x89PNG\r\n\x1A\n"); },
       "truncated PNG data"},
      {"PngWithBadCompressedData",
       [](const fs::path &p) { WriteBytes(p, PngWithHeader(4, 4, "not zlib data at all")); },
       "damaged PNG data (bad compressed data)"},
      {"PngTallerThanTheDecoderAllows",
       [](const fs::path &p) { WriteBytes(p, PngWithHeader(1, 49'999'999, "")); },
       "image too large: 1 x 49999999"},
      {"DamagedJpegHeader",
       [](const fs::path &p) {
         const fs::path whole = p.string() + ".whole.jpg";
         SaveWithQt(DetailedPicture(), whole, 90);
         std::string bytes = ReadFile(whole);
         const std::size_t sof = bytes.find("\xFF\xC0");
         ASSERT_NE(sof, std::string::npos);
         // Behind the two marker bytes come two of length and one of precision, so the height is
         // at offsets 5 and 6.
         bytes[sof + 5] = bytes[sof + 6] = '\0'; // height 0
         WriteBytes(p, bytes);
       },
       "damaged JPEG data"},
      {"TruncatedGif", [](const fs::path &p) { WriteBytes(p, HalfOf(MakeGif(320, 240))); },
       "truncated GIF data"},
      {"TruncatedBmp",
       [](const fs::path &p) {
         const fs::path whole = p.string() + ".whole.bmp";
         SaveWithQt(DetailedPicture(), whole);
         WriteBytes(p, HalfOf(ReadFile(whole)));
       },
       "truncated BMP data"},
      // 154 bytes whose header promises 7071 x 7071 pixels (just under the
      // pixel limit): not decoded as a blank picture.
      {"BmpWithFewerPixelsThanItsHeader",
       [](const fs::path &p) { WriteBytes(p, BmpHeader(7071, 7071, 100)); }, "truncated BMP data"},
      {"HugeBmpHeader", [](const fs::path &p) { WriteBytes(p, BmpHeader(30000, 30000, 100)); },
       "image too large: 30000 x 30000"},
  };
  return cases;
}

// Adds the table row to the common fixture, so the test has both GetParam and the helpers for
// paths and scans.
class BadFileTest : public ScanCommandTest, public testing::WithParamInterface<TBadFileCase> {};

TEST_P(BadFileTest, IsReportedAndExitsWithTwo) {
  // Each row gets the suffix ".img", which names no picture format; the format named in a message
  // must come from the content.
  const std::string path = PathOf(std::string(GetParam().name) + ".img");
  GetParam().make(path);

  const TProcessResult text = Scan({path});
  // Status 2 keeps a file that could not be read apart from one that was read but held no barcode,
  // which gives 1.
  EXPECT_EQ(text.ExitCode, 2);
  EXPECT_EQ(text.Out, "");
  ExpectSingleError(text.Err, path, GetParam().reasonPart);

  const TProcessResult json = Scan({"--json", path});
  EXPECT_EQ(json.ExitCode, 2);
  const std::vector<std::string> lines = Lines(json.Out);
  ASSERT_EQ(lines.size(), 1u) << json.Out;
  const TJsonValue line = ParseJson(lines[0]);
  // Just file and error: the line has neither the found nor the ms field of a picture that was
  // searched.
  EXPECT_EQ(line.Object().size(), 2u) << lines[0];
  EXPECT_EQ(line["file"].String(), path);
  EXPECT_THAT(line["error"].String(), HasSubstr(GetParam().reasonPart));
  EXPECT_FALSE(line["error"].String().empty());

  // Even for a file it cannot read, -q leaves standard error empty and the status as the only
  // sign.
  const TProcessResult quiet = Scan({"-q", path});
  EXPECT_EQ(quiet.ExitCode, 2);
  EXPECT_EQ(quiet.Err, "");
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, testing::ValuesIn(BadFileCases()),
                         [](const testing::TestParamInfo<TBadFileCase> &info) {
                           // The result becomes part of the test's name, so a row name has to be
                           // unique and made of letters and digits.
                           return std::string(info.param.name);
                         });

TEST_F(ScanCommandTest, BatchReportsInOrderAndTheWorstStatusWins) {
  // Blank and unreadable files alternate; with several jobs the answers still
  // come in the order given.
  std::vector<std::string> files;
  std::vector<std::string> expectedErr, expectedJson;
  const std::string blank = WritePng(BlankFrame(320, 240), "blank.png");
  for (int i = 0; i < 12; ++i) {
    // True for i = 1, 4, 7 and 10, giving four missing files among eight blank ones. The missing
    // ones need no search, so with three jobs they could easily overtake the blank files listed
    // before them.
    if (i % 3 == 1) {
      const std::string missing = PathOf("missing-" + std::to_string(i) + ".png");
      files.push_back(missing);
      expectedErr.push_back("ruvqr-scan: " + missing + ": No such file or directory");
    } else {
      const std::string copy = PathOf("blank-" + std::to_string(i) + ".png");
      // Each blank file is a copy under its own name, so a message printed out of order can be
      // told from its neighbours.
      fs::copy_file(blank, copy);
      files.push_back(copy);
      expectedErr.push_back("ruvqr-scan: " + copy + ": no barcode found");
    }
    // files.back() is the path either branch has just added, so both lists stay in step with the
    // argument order.
    expectedJson.push_back(files.back());
  }
  std::vector<std::string> args = {"-j", "3"};
  args.insert(args.end(), files.begin(), files.end());
  const TProcessResult text = Scan(args);
  // Blank files alone would give 1; the missing ones raise the status of the whole run to 2.
  EXPECT_EQ(text.ExitCode, 2);
  EXPECT_EQ(Lines(text.Err), expectedErr);

  // Goes to the front, because everything behind "-j 3" is the list of files.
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
  // The stream can be read only once, yet both "-" arguments must report on the same picture and
  // not an empty second one.
  const TProcessResult picture = Scan({"-", "-"}, ReadFile(blank));
  EXPECT_EQ(picture.ExitCode, 1);
  EXPECT_EQ(picture.Err, "ruvqr-scan: -: no barcode found\nruvqr-scan: -: no barcode found\n");

  const TProcessResult garbage = Scan({"--json", "-"}, "definitely not an image");
  EXPECT_EQ(garbage.ExitCode, 2);
  ExpectSingleError(garbage.Err, "-", "not a supported image format");
  EXPECT_EQ(ParseJson(garbage.Out)["file"].String(), "-");

  // No input is passed, so the stream is empty. The message says "empty input", where a file on
  // disk gets "empty file".
  const TProcessResult nothing = Scan({"-"});
  EXPECT_EQ(nothing.ExitCode, 2);
  ExpectSingleError(nothing.Err, "-", "empty input");
}

TEST_F(ScanCommandTest, GoodFilesAreDecodedBesideHostileOnes) {
  const std::string qr = WritePng(QrFrame("still here").image, "qr.png");
  const std::string empty = PathOf("empty.png");
  WriteBytes(empty, "");
  const std::string bmp = PathOf("short.bmp");
  WriteBytes(bmp, BmpHeader(7071, 7071, 100));
  const std::string folder = PathOf("folder.png");
  fs::create_directory(folder);
  // Bad files stand before, between and behind the good one, which is listed twice. Both results
  // must appear although the run ends with status 2.
  const TProcessResult r = Scan({"-j", "2", empty, qr, bmp, folder, qr});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Out, "QR_CODE:still here\nQR_CODE:still here\n");
  // Standard error holds the three failures alone, in argument order; the decoded files leave no
  // trace there.
  EXPECT_EQ(Lines(r.Err), (std::vector<std::string>{"ruvqr-scan: " + empty + ": empty file",
                                                    "ruvqr-scan: " + bmp + ": truncated BMP data",
                                                    "ruvqr-scan: " + folder + ": Is a directory"}));
}

TEST_F(ScanCommandTest, OnePixelImageIsReadAndHoldsNoBarcode) {
  const std::string path = WritePng(BlankFrame(1, 1), "pixel.png");
  const TProcessResult r = Scan({path});
  // Status 1 and not 2: a single pixel is a valid picture, just one without a barcode.
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err, "ruvqr-scan: " + path + ": no barcode found\n");
}

TEST_F(ScanCommandTest, EndlessDeviceIsRefusedFromItsFirstBytes) {
  // Read whole, /dev/zero would fill the memory limit before any answer.
  const TProcessResult r = Scan({"/dev/zero"});
  EXPECT_EQ(r.ExitCode, 2);
  ExpectSingleError(r.Err, "/dev/zero", "not a supported image format");
}

TEST_F(ScanCommandTest, PipeOfJunkIsRefusedWithoutReadingItAll) {
  const std::string fifo = PathOf("junk.fifo");
  // The FIFO must exist before either side opens it, so it is created ahead of the writer thread
  // and the scan.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The writer offers 64 MB; the scanner must stop reading long before.
  constexpr std::size_t kOffered = 64u << 20;
  // Atomic because the writer thread updates it while it belongs to the test's own thread, which
  // reads it at the end.
  std::atomic<std::size_t> written{0};
  // Writing to a pipe whose reader has gone raises SIGPIPE, which by default would kill the whole
  // test program. Ignored, it lets write return an error instead. The setting is process-wide, so
  // the old handler is kept.
  const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    // Opening a FIFO for writing blocks until a reader opens it, hence the separate thread. If the
    // scanner never opened the path, the writer would wait here and the join below with it.
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0)
      return;
    const std::string junk(1 << 16, 'j');
    while (written < kOffered) {
      const ssize_t n = ::write(fd, junk.data(), junk.size());
      if (n <= 0)
        break; // EPIPE: the reader has gone
      written += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  const TProcessResult r = Scan({fifo});
  // Joining first makes the count final, and it keeps SIGPIPE ignored until the last write is
  // over.
  writer.join();
  std::signal(SIGPIPE, oldPipeHandler);
  EXPECT_EQ(r.ExitCode, 2);
  ExpectSingleError(r.Err, fifo, "not a supported image format");
  // Counts what the pipe accepted, which includes bytes buffered but not read by the scanner. The
  // bound of 4 MiB out of 64 leaves ample room for that buffer.
  EXPECT_LT(written.load(), std::size_t{4} << 20);
}

TEST_F(ScanCommandTest, UnreadableFileIsReported) {
  // Root may read a file whatever its mode, so the error this test waits for would not occur.
  if (::geteuid() == 0)
    GTEST_SKIP() << "permissions do not stop root";
  const std::string path = WritePng(BlankFrame(8, 8), "locked.png");
  // Mode 0 does not hinder TearDown, since deleting a file depends on the rights of its folder.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  const TProcessResult r = Scan({path});
  EXPECT_EQ(r.ExitCode, 2);
  ExpectSingleError(r.Err, path, "Permission denied");
}

// ---------------------------------------------------------------------------
// Usage.

TEST_F(ScanCommandTest, UnknownFormatIsAUsageErrorListingTheValidNames) {
  const std::string blank = WritePng(BlankFrame(), "blank.png");
  // One unknown name rejects the whole list, although QR_CODE beside it is valid.
  const TProcessResult r = Scan({"--formats", "QR_CODE,PDF_417", blank});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Out, "");
  EXPECT_THAT(r.Err, StartsWith("ruvqr-scan: unknown format 'PDF_417' (valid formats: "));
  for (const char *name : {"QR_CODE", "DATA_MATRIX", "CODE_128", "CODE_39", "CODE_93", "ITF",
                           "EAN_13", "EAN_8", "UPC_A", "UPC_E"})
    EXPECT_THAT(r.Err, HasSubstr(name));
  EXPECT_THAT(r.Err, testing::Not(HasSubstr("no barcode found"))) << "no file is scanned";
}

TEST_F(ScanCommandTest, CharsetTheEngineCannotUseIsRefusedBeforeAnyFile) {
  const std::string blank = WritePng(BlankFrame(), "blank.png");
  // The trailing blank is the point: the name is not trimmed, and the quotes in the message make
  // the blank visible.
  const TProcessResult r = Scan({"--charset", "UTF-8 ", blank});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Out, "");
  EXPECT_THAT(r.Err, StartsWith("ruvqr-scan: --charset: unknown character set 'UTF-8 '"));
  EXPECT_THAT(r.Err, testing::Not(HasSubstr("no barcode found"))) << "no file is scanned";
}

TEST_F(ScanCommandTest, HelpVersionAndMissingFiles) {
  const TProcessResult help = Scan({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_THAT(help.Out, StartsWith("Usage: ruvqr-scan [OPTIONS] FILE...\n"));
  // The short option must print the same text as the long one, byte for byte.
  EXPECT_EQ(Scan({"-h"}).Out, help.Out);

  const TProcessResult version = Scan({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  // RUVQR_VERSION is a string macro set at build time, so the expected text follows the version
  // without an edit here.
  EXPECT_EQ(version.Out, std::string("ruvqr-scan ") + RUVQR_VERSION + "\n");

  // Without any file argument the program does not fall back to standard input; that takes an
  // explicit "-".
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

// Joins the row type to ScanCommandTest for its temporary folder, WritePng and Scan.
class SymbologyTest : public ScanCommandTest, public testing::WithParamInterface<TSymbolCase> {};

TEST_P(SymbologyTest, DecodesInEveryOutputForm) {
  const TSymbolCase &c = GetParam();
  // Both conditions must hold for a skip. A row without the flag goes on to the scan, so a reader
  // that vanished from the registry shows up as a failure.
  if (c.readerToCome && CreateReader(BarcodeFormatFromName(c.formatName), nullptr) == nullptr)
    GTEST_SKIP() << "no " << c.formatName << " reader is registered yet";
  TRenderOptions options;
  options.frameWidth = 640;
  options.frameHeight = 480;
  // Linear symbols get 2 pixels per module and matrix symbols 4, which suits both to the 640 x 480
  // frame.
  options.moduleSize = testsupport::IsLinear(c.symbology) ? 2.0 : 4.0;
  const auto rendered = testsupport::RenderSymbol(c.symbology, c.text, options);
  const std::string path = WritePng(rendered.image, std::string(c.name) + ".png");

  const TProcessResult text = Scan({path});
  EXPECT_EQ(text.ExitCode, 0) << text.Err;
  // The whole line is compared. The EAN and UPC texts in the table already include their check
  // digit, as in 5901234123457, so the output has to repeat it.
  EXPECT_EQ(text.Out, std::string(c.formatName) + ":" + c.text + "\n");
  EXPECT_EQ(text.Err, "");

  // Naming the symbol's own format must not change the result, and --raw leaves out the format
  // prefix.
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
  // Twelve digits were encoded; the thirteenth is the check digit. The weighted sum is 34 + 3 * 30
  // = 124, and 6 brings it to 130. The add-on is not part of the text.
  EXPECT_EQ(result["text"].String(), "9780544668256");
  EXPECT_EQ(result["points"].Array().size(), 4u);
  const TJsonValue &metadata = result["metadata"];
  EXPECT_EQ(metadata["UPC_EAN_EXTENSION"].String(), "52495");
  // In the add-on 52495 the leading 5 stands for US dollars and 2495 is the amount in cents.
  EXPECT_EQ(metadata["SUGGESTED_PRICE"].String(), "$24.95");

  // The add-on has five digits and only two are allowed, so the whole symbol is refused. It is not
  // reported without its add-on.
  const TProcessResult onlyTwo = Scan({"--ean-extensions", "2", path});
  EXPECT_EQ(onlyTwo.ExitCode, 1);
  EXPECT_EQ(onlyTwo.Out, "");
  const TProcessResult five = Scan({"--ean-extensions", "2,5", "--raw", path});
  EXPECT_EQ(five.ExitCode, 0);
  EXPECT_EQ(five.Out, "9780544668256\n");

  // A two-digit add-on is an issue number and not a price. The prefix 590 belongs to Poland, hence
  // "PL" below.
  const std::string two = WritePng(
      testsupport::RenderSymbol(TSymbology::Ean13, "590123412345+12", options).image, "ean2.png");
  const TProcessResult issue = Scan({"--json", two});
  ASSERT_EQ(Lines(issue.Out).size(), 1u) << issue.Err;
  const TJsonValue issueResult = ParseJson(Lines(issue.Out)[0]);
  EXPECT_EQ(issueResult["metadata"]["ISSUE_NUMBER"].String(), "12");
  EXPECT_EQ(issueResult["metadata"]["POSSIBLE_COUNTRY"].String(), "PL");
  EXPECT_EQ(Scan({"--ean-extensions", "5", two}).ExitCode, 1);
}

// A text to carry through a QR code, with the encoder settings for it. When byteSegments is
// filled, it is compared with the raw bytes the symbol holds.
struct TQrTextCase {
  const char *name;
  std::string text;
  TEncodeOptions encode;
  std::vector<std::string> byteSegments; // expected BYTE_SEGMENTS, empty: not checked
};

// Lets a table row set just the ECI number in an expression; all other settings keep their
// defaults.
TEncodeOptions WithEci(int eci) {
  TEncodeOptions o;
  o.eci = eci;
  return o;
}

// Combines the text rows with the folder and Scan of ScanCommandTest.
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
  // Fails if a line break inside the text reached the output unescaped, since that would split the
  // JSON object over several lines.
  ASSERT_EQ(lines.size(), 1u) << "a text with line breaks still makes one JSON line";
  const TJsonValue result = ParseJson(lines[0]);
  EXPECT_EQ(result["file"].String(), path);
  EXPECT_EQ(result["format"].String(), "QR_CODE");
  // The parsed text is compared in full, so escaping in the program and unescaping in the parser
  // must cancel out, also for quotes, backslashes and the character 0x01.
  EXPECT_EQ(result["text"].String(), c.text);
  EXPECT_FALSE(DecodeBase64(result["bytes"].String()).empty());
  EXPECT_GE(result["ms"].Number(), 0.0);
  // The symbol is upright, so corners 0 and 2, the top left and bottom right, bound it. The points
  // must lie strictly inside that box, quiet zone included.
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
  // The level is not set by the rows, so any of the four valid letters passes.
  EXPECT_THAT(metadata["ERROR_CORRECTION_LEVEL"].String(), testing::AnyOf("L", "M", "Q", "H"));
  if (!c.byteSegments.empty()) {
    std::vector<std::string> segments;
    // Segments are arbitrary bytes and travel as Base64, because JSON strings can hold only valid
    // text.
    for (const TJsonValue &segment : metadata["BYTE_SEGMENTS"].Array())
      segments.push_back(DecodeBase64(segment.String()));
    EXPECT_EQ(segments, c.byteSegments);
  }
}

// The Latin1 row shows the conversion: its UTF-8 input C3 BC C3 9F is stored as the bytes FC DF
// and comes back as UTF-8. ECI 26 marks UTF-8 content. Some literals are split before an "e" or a
// "b" because these are hexadecimal digits and would be read as part of the preceding escape.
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

// The file name is separate from the test name because its suffix matters: SaveWithQt picks the
// format by it, and one row uses a suffix that is wrong on purpose.
struct TImageFormatCase {
  const char *name;
  const char *fileName;
  std::function<void(const TBitmap &, const fs::path &)> write;
};

// Joins the format rows to the common fixture.
class ImageFormatTest : public ScanCommandTest,
                        public testing::WithParamInterface<TImageFormatCase> {};

TEST_P(ImageFormatTest, IsLoadedAndDecoded) {
  const std::string text = "image format check";
  const auto rendered = QrFrame(text);
  const std::string path = PathOf(GetParam().fileName);
  GetParam().write(rendered.image, path);
  const TProcessResult r = Scan({path});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // The same text is expected for each format, so a row tests the loading of the picture and not
  // the symbol.
  EXPECT_EQ(r.Out, "QR_CODE:" + text + "\n");
}

// Light modules fully transparent (and black underneath): only a loader that
// lays transparency over white sees the symbol.
void WriteTransparentPng(const TBitmap &bitmap, const fs::path &path) {
  // The format with an alpha channel is required; without one, setPixel could not store
  // transparency. The test value 128 parts the light modules from the dark ones, which stay
  // opaque.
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
                           // One grey channel gives a JPEG with a single component, unlike the
                           // colour JPEG of the row above.
                           SaveWithQt(ToQImage(b).convertToFormat(QImage::Format_Grayscale8), p,
                                      90);
                         }},
        TImageFormatCase{"PaletteGif", "qr.gif",
                         [](const TBitmap &b, const fs::path &p) {
                           // GIF writing may be missing from Qt; then write a
                           // palette PNG, which takes the same path.
                           const QImage indexed =
                               ToQImage(b).convertToFormat(QImage::Format_Indexed8);
                           // The format is named here so that save reports failure when Qt cannot
                           // write GIF. The fallback needs the ".png" suffix because SaveWithQt
                           // chooses by suffix.
                           if (!indexed.save(QString::fromStdString(p.string()), "GIF"))
                             SaveWithQt(indexed, p.string() + ".png");
                           // The PNG is moved to the path the test scans, so its content then
                           // stands behind a ".gif" name.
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
  // The same PNG bytes that lie on disk are piped in, so the two ways of input can be compared
  // directly.
  const TProcessResult piped = Scan({"-"}, ReadFile(qr));
  EXPECT_EQ(piped.ExitCode, 0) << piped.Err;
  EXPECT_EQ(piped.Out, "QR_CODE:from a pipe\n");

  const std::string blank = WritePng(BlankFrame(), "blank.png");
  const std::string missing = PathOf("missing.png");
  // Decoded, blank and missing files in one run, with the good one twice. Each argument must get
  // one JSON line in its place, whatever order the two jobs finish in.
  const TProcessResult batch = Scan({"--json", "-j", "2", blank, qr, missing, qr});
  EXPECT_EQ(batch.ExitCode, 2);
  const std::vector<std::string> lines = Lines(batch.Out);
  ASSERT_EQ(lines.size(), 4u) << batch.Out;
  EXPECT_EQ(ParseJson(lines[0])["file"].String(), blank);
  EXPECT_FALSE(ParseJson(lines[0])["found"].Bool());
  EXPECT_EQ(ParseJson(lines[1])["text"].String(), "from a pipe");
  EXPECT_EQ(ParseJson(lines[2])["file"].String(), missing);
  EXPECT_TRUE(ParseJson(lines[2]).Has("error"));
  EXPECT_EQ(ParseJson(lines[3])["file"].String(), qr);
  // JSON on standard output does not replace the messages: the blank and the missing file are
  // still reported on standard error.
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
  // Catches coordinates left relative to the square: the frame's centre (320, 240) would then come
  // out as (144, 144), since the square starts at (176, 96).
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
  // The scan without the option comes first and must succeed. It shows that the symbol is
  // readable, so the miss below is due to the cropping alone.
  EXPECT_EQ(Scan({cornerPath}).Out, "QR_CODE:in the corner\n");
  const TProcessResult cropped = Scan({"--crop-center", cornerPath});
  // A symbol outside the square counts as not found, with status 1, and is not an error.
  EXPECT_EQ(cropped.ExitCode, 1);
  EXPECT_EQ(cropped.Out, "");
}

} // namespace
} // namespace ruvqr::clitest
