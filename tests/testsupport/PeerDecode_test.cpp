// End-to-end evidence that rendered pictures are real symbols: independent
// decoders (zbarimg from ZBar, dmtxread from libdmtx) read the files we write
// and return the encoded text. Skipped when the program is not installed.

#include "CameraFrame.h"
#include "ImageFile.h"
#include "RenderTestUtil.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ruvqr::testsupport {
namespace {

// The shell looks the name up on the PATH and returns zero if it is found. The name goes into the
// command unquoted, so it must be a plain program name.
bool HaveProgram(const std::string &name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a command and returns its standard output (standard error discarded).
std::string RunCommand(const std::string &command) {
  // A stream from popen must be closed with pclose, which also waits for the child. The exit
  // status is dropped, so a failing decoder shows up only through its output.
  struct TCloser {
    void operator()(FILE *f) const { pclose(f); }
  };
  std::unique_ptr<FILE, TCloser> pipe(popen((command + " 2>/dev/null").c_str(), "r"));
  // An empty result cannot equal any expected text in the cases below, so a failed start fails the
  // test.
  if (!pipe)
    return {};
  std::string out;
  char buf[256];
  while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get()))
    out.append(buf, n);
  // Only line ends at the tail go. If a decoder reports two symbols, the line break between them
  // stays and the comparison fails.
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  return out;
}

// The extension picks the file format through WriteImage. When cameraCrop is set, only moduleSize
// is taken from the options.
struct TPeerCase {
  const char *name;
  TSymbology symbology;
  const char *text;
  const char *expected; // what the peer reports
  const char *extension;
  TRenderOptions options;
  bool cameraCrop = false; // render a 640 x 480 camera frame and crop it first
};

// The tweak runs last, so it can override anything set before it, the module size included.
TRenderOptions Opt(double moduleSize, auto tweak) {
  TRenderOptions o;
  o.moduleSize = moduleSize;
  tweak(o);
  return o;
}

std::vector<TPeerCase> PeerCases() {
  const auto none = [](TRenderOptions &) {};
  std::vector<TPeerCase> c;
  c.push_back(
      {"QrPlainPng", TSymbology::QrCode, "Hello, world", "Hello, world", ".png", Opt(3, none)});
  c.push_back({"QrRotatedBlurredNoisy", TSymbology::QrCode, "rotated 30", "rotated 30", ".png",
               Opt(4, [](TRenderOptions &o) {
                 o.rotation = 30;
                 o.antiAlias = true;
                 o.blurSigma = 0.8;
                 o.noiseSigma = 6;
                 o.frameWidth = 240;
                 o.frameHeight = 240;
               })});
  c.push_back({"QrPerspectivePpm", TSymbology::QrCode, "perspective", "perspective", ".ppm",
               Opt(4, [](TRenderOptions &o) {
                 o.frameWidth = 200;
                 o.frameHeight = 200;
                 // The four shifts do not leave a parallelogram, so the picture needs a true
                 // perspective mapping and not just a rotation, scaling or skew.
                 o.cornerShift = {{{10, 8}, {-6, 0}, {-12, -10}, {5, -4}}};
                 o.antiAlias = true;
               })});
  // At 2.6 pixels a module, only every fifth module edge falls a whole number of pixels from the
  // symbol's edge (5 * 2.6 = 13); the others fall inside a pixel.
  c.push_back({"QrLowContrastFractional", TSymbology::QrCode, "grey 2.6", "grey 2.6", ".pgm",
               Opt(2.6, [](TRenderOptions &o) {
                 o.dark = Grey(90);
                 o.light = Grey(170);
                 o.antiAlias = true;
               })});
  c.push_back({"QrShadedMotionBlurred", TSymbology::QrCode, "moving", "moving", ".png",
               Opt(4, [](TRenderOptions &o) {
                 o.antiAlias = true;
                 o.shading = 0.35;
                 o.shadingAngle = 30;
                 o.motionBlurLength = 3;
                 o.motionBlurAngle = 20;
                 o.noiseSigma = 2;
               })});
  c.push_back({"QrInCameraCrop", TSymbology::QrCode, "camera crop", "camera crop", ".png",
               Opt(4, none), true});
  c.push_back({"Code128", TSymbology::Code128, "ABC-123abc", "ABC-123abc", ".png", Opt(2, none)});
  c.push_back({"Code128Rotated", TSymbology::Code128, "tilted", "tilted", ".png",
               Opt(3, [](TRenderOptions &o) {
                 o.rotation = 8;
                 o.antiAlias = true;
                 o.frameWidth = 400;
                 o.frameHeight = 300;
               })});
  c.push_back({"Code39", TSymbology::Code39, "CODE-39", "CODE-39", ".png", Opt(2, none)});
  c.push_back({"Code93", TSymbology::Code93, "CODE93", "CODE93", ".ppm", Opt(2, none)});
  c.push_back({"Itf", TSymbology::Itf, "12345678", "12345678", ".png", Opt(3, none)});
  // The encoder adds the check digit and the reader reports it. With weights 1 and 3 the twelve
  // digits sum to 17 + 3 * 22 = 83, so the digit is 7.
  c.push_back({"Ean13", TSymbology::Ean13, "590123412345", "5901234123457", ".png", Opt(2, none)});
  c.push_back({"Ean8", TSymbology::Ean8, "9638507", "96385074", ".png", Opt(2, none)});
  // The peer reports the expanded number. A final 6 stays as the product number, so 0 12345 00006
  // gets check digit 5, and a leading zero makes it thirteen digits.
  c.push_back({"UpcEAsEan13", TSymbology::UpcE, "0123456", "0012345000065", ".png", Opt(3, none)});
  c.push_back({"Ean13InCameraCrop", TSymbology::Ean13, "400638133393", "4006381333931", ".png",
               Opt(2, none), true});
  return c;
}

class PeerDecodeZbar : public testing::TestWithParam<TPeerCase> {};

TEST_P(PeerDecodeZbar, ZbarReadsTheRenderedSymbol) {
  // GTEST_SKIP returns from the test body, so nothing is rendered or written without the program.
  if (!HaveProgram("zbarimg"))
    GTEST_SKIP() << "zbarimg is not installed";
  const TPeerCase &c = GetParam();
  TBitmap image;
  if (c.cameraCrop) {
    image = CropCentreSquare(MakeCameraFrame(c.symbology, c.text, c.options.moduleSize).image);
    // A crop of another size stops the test here, before a decoder failure could hide the cause.
    ASSERT_EQ(image.Width(), 288);
  } else {
    image = RenderToBitmap(c.symbology, c.text, c.options);
  }
  // The case name keeps the files of different cases apart. The path later goes unquoted into a
  // shell command, so case names must not contain blanks or shell characters.
  const rendertest::TTempFile file(std::string("peer_") + c.name + c.extension);
  const std::string &path = file.Path();
  WriteImage(image, path);
  // With --raw the program prints the data alone, without the symbology name in front, so the
  // output can be compared directly.
  EXPECT_EQ(RunCommand("zbarimg -q --raw " + path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeerDecodeZbar, testing::ValuesIn(PeerCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// There is no separate expected text because Data Matrix adds no visible check digit: the peer
// must return exactly what was encoded.
struct TDmCase {
  const char *name;
  const char *text;
  TRenderOptions options;
  TEncodeOptions encode;
};

std::vector<TDmCase> DmCases() {
  const auto none = [](TRenderOptions &) {};
  std::vector<TDmCase> c;
  c.push_back({"Square", "Data Matrix 123", Opt(4, none), {}});
  // Rectangles have to be requested, here by exact size; the empty encode options of the other
  // cases leave the size to the encoder.
  TEncodeOptions rect;
  rect.dmRows = 16;
  rect.dmColumns = 48;
  c.push_back({"Rectangle16x48", "rectangular", Opt(4, none), rect});
  c.push_back({"Rotated",
               "turned",
               Opt(5,
                   [](TRenderOptions &o) {
                     o.rotation = 25;
                     o.antiAlias = true;
                     o.quietZone = 4;
                     o.frameWidth = 200;
                     o.frameHeight = 200;
                   }),
               {}});
  return c;
}

class PeerDecodeDmtx : public testing::TestWithParam<TDmCase> {};

TEST_P(PeerDecodeDmtx, DmtxreadReadsTheRenderedSymbol) {
  if (!HaveProgram("dmtxread"))
    GTEST_SKIP() << "dmtxread is not installed";
  const TDmCase &c = GetParam();
  const rendertest::TTempFile file(std::string("peer_dm_") + c.name + ".png");
  const std::string &path = file.Path();
  WritePng(RenderToBitmap(TSymbology::DataMatrix, c.text, c.options, c.encode), path);
  // -N1 stops after the first symbol and -m2000 gives up after two seconds, so an unreadable
  // picture ends in a failed comparison and not in a long search.
  EXPECT_EQ(RunCommand("dmtxread -N1 -m2000 " + path), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeerDecodeDmtx, testing::ValuesIn(DmCases()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace ruvqr::testsupport
