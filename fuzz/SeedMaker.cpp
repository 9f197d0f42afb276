// Writes the seed corpora of the fuzz targets from rendered symbols and
// hand-built streams:  fuzz_seeds OUTPUT_FOLDER  (usually fuzz/corpus).
// Seeds are kept small: the fuzzer mutates them, it does not need photos.

#include "Common/ReedSolomon/GenericGF.h"
#include "SymbolRenderer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ruvqr::TBitmap;
using namespace ruvqr::testsupport;
using TBytes = std::vector<std::uint8_t>;

std::filesystem::path gOut;

void Save(const std::string &target, const std::string &name, const TBytes &bytes) {
  const std::filesystem::path folder = gOut / target;
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  std::printf("%s/%s: %zu bytes\n", target.c_str(), name.c_str(), bytes.size());
}

// --- scan: header as ScanFuzzer.cpp reads it, then the tile ---------------

enum TMode : std::uint8_t { kGrey = 0, kColour = 1, kBits = 2 };

TBytes ScanHeader(int width, int height, std::uint8_t mode, std::uint8_t tileWidth,
                  std::uint8_t flags, std::uint8_t more = 0, std::uint16_t formatMask = 0,
                  std::uint8_t format = 0) {
  return {static_cast<std::uint8_t>((width - 1) >> 8),
          static_cast<std::uint8_t>(width - 1),
          static_cast<std::uint8_t>((height - 1) >> 8),
          static_cast<std::uint8_t>(height - 1),
          mode,
          tileWidth,
          flags,
          more,
          static_cast<std::uint8_t>(formatMask >> 8),
          static_cast<std::uint8_t>(formatMask),
          6, // allowed lengths
          14,
          format};
}

TBytes GreyTile(const TBitmap &bitmap) {
  TBytes out;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      out.push_back(static_cast<std::uint8_t>(bitmap.GetPixel(x, y) >> 8));
  return out;
}

TBytes BitTile(const TBitmap &bitmap) {
  TBytes out((static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() + 7) / 8);
  std::size_t i = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x, ++i)
      if ((bitmap.GetPixel(x, y) & 0xFF00) < 0x8000)
        out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  return out;
}

TBytes Join(TBytes a, const TBytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void ScanSeeds() {
  struct Symbol {
    const char *name;
    TSymbology symbology;
    const char *text;
    double moduleSize;
  };
  const Symbol symbols[] = {
      {"qr", TSymbology::QrCode, "HELLO 123", 2},
      {"datamatrix", TSymbology::DataMatrix, "Hello", 4},
      {"code128", TSymbology::Code128, "AB-12", 1},
      {"code39", TSymbology::Code39, "AB12", 1},
      {"code93", TSymbology::Code93, "AB12", 1},
      {"ean13", TSymbology::Ean13, "590123412345", 1},
      {"ean8", TSymbology::Ean8, "9638507", 1},
      {"upca", TSymbology::UpcA, "03600029145", 1},
      {"upce", TSymbology::UpcE, "0123456", 1},
      {"itf", TSymbology::Itf, "123456", 1},
  };
  for (const Symbol &s : symbols) {
    TRenderOptions options;
    options.moduleSize = s.moduleSize;
    TEncodeOptions encode;
    encode.linearHeight = 8;
    const TBitmap bitmap = RenderToBitmap(s.symbology, s.text, options, encode);
    // One symbol, in bits (one per pixel), exactly the bitmap's size.
    Save("scan", std::string(s.name) + "_bits",
         Join(ScanHeader(bitmap.Width(), bitmap.Height(), kBits, 0, 0), BitTile(bitmap)));
  }
  // A QR symbol in grey levels, turned and blurred, with TRY_HARDER.
  {
    TRenderOptions options;
    options.moduleSize = 2.5;
    options.rotation = 20;
    options.antiAlias = true;
    options.blurSigma = 0.7;
    options.frameWidth = options.frameHeight = 72;
    const TBitmap bitmap = RenderToBitmap(TSymbology::QrCode, "fuzz", options);
    Save("scan", "qr_grey_rotated", Join(ScanHeader(72, 72, kGrey, 0, 1), GreyTile(bitmap)));
    // The same tile repeated over a 640 x 480 frame, light on dark, with
    // inversion.
    options.invert = true;
    const TBitmap inverted = RenderToBitmap(TSymbology::QrCode, "fuzz", options);
    Save("scan", "qr_tiled_inverted_frame",
         Join(ScanHeader(640, 480, kGrey, 72, 4), GreyTile(inverted)));
  }
  // Finder-like squares (7 x 7 modules of one pixel and a light separator)
  // over a camera frame: the finder search's worst texture.
  {
    const TBytes tile = {0xFE, 0x82, 0xBA, 0xBA, 0xBA, 0x82, 0xFE, 0x00};
    Save("scan", "finder_squares_frame", Join(ScanHeader(640, 480, kBits, 8, 1), tile));
  }
  // Bars of one pixel over a frame, all formats, every hint, 32-bit pixels.
  Save("scan", "stripes_all_hints",
       Join(ScanHeader(640, 480, kBits | 4, 16, 0xFF, 0x07, 0x07FF), TBytes{0xA5, 0x3C}));
  // A colour QR symbol with a format list.
  {
    TRenderOptions options;
    options.moduleSize = 2;
    options.dark = 0x203080;
    options.light = 0xF0E0A0;
    const TBitmap bitmap = RenderToBitmap(TSymbology::QrCode, "colour", options);
    TBytes pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) {
        const std::uint32_t rgb = bitmap.GetPixel(x, y);
        pixels.insert(pixels.end(),
                      {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb >> 16)});
      }
    Save("scan", "qr_colour",
         Join(ScanHeader(bitmap.Width(), bitmap.Height(), kColour, 0, 0, 1, 0x0080), pixels));
  }
}

// --- scan_small: width-1, height-1, flags, format, grey pixels -------------

// Formats in the order ScanSmallFuzzer.cpp lists them (1-based; 0 = all).
enum TSmallFormat : std::uint8_t {
  kAnyFormat = 0,
  kQr = 1,
  kDataMatrix = 2,
  kCode128 = 3,
  kCode39 = 4,
  kCode93 = 5,
  kItf = 6,
  kEan13 = 7,
  kEan8 = 8,
  kUpcA = 9,
  kUpcE = 10
};
constexpr std::uint8_t kTryHarder = 1, kPure = 2, kInversion = 4;

TBytes SmallScan(const TBitmap &bitmap, std::uint8_t flags, std::uint8_t format, bool binarised) {
  TBytes out{static_cast<std::uint8_t>(bitmap.Width() - 1),
             static_cast<std::uint8_t>(bitmap.Height() - 1), flags, format};
  for (const std::uint8_t grey : GreyTile(bitmap))
    out.push_back(binarised ? (grey < 128 ? 0 : 255) : grey);
  return out;
}

void ScanSmallSeeds() {
  struct Symbol {
    const char *name;
    TSymbology symbology;
    const char *text;
    double moduleSize;
    std::uint8_t format;
  };
  const Symbol symbols[] = {
      {"qr", TSymbology::QrCode, "HELLO 123", 2, kQr},
      {"qr_v7", TSymbology::QrCode, "https://example.com/v7/0123456789/abcdefghij/klmnopq", 2,
       kQr},
      {"datamatrix", TSymbology::DataMatrix, "Hello", 3, kDataMatrix},
      {"datamatrix_32", TSymbology::DataMatrix, "Data Matrix 32 x 32 with its alignment", 2,
       kDataMatrix},
      {"code128", TSymbology::Code128, "AB-12", 1, kCode128},
      {"code39", TSymbology::Code39, "AB12", 1, kCode39},
      {"code93", TSymbology::Code93, "AB12", 1, kCode93},
      {"itf", TSymbology::Itf, "123456", 1, kItf},
      {"ean13", TSymbology::Ean13, "590123412345", 1, kEan13},
      {"ean8", TSymbology::Ean8, "9638507", 1, kEan8},
      {"upca", TSymbology::UpcA, "03600029145", 1, kUpcA},
      {"upce", TSymbology::UpcE, "0123456", 1, kUpcE},
  };
  for (const Symbol &s : symbols) {
    TEncodeOptions encode;
    encode.linearHeight = 10;
    // Grey: anti-aliased at a fractional module size, slightly turned and
    // blurred, scanned by every reader with TRY_HARDER.
    TRenderOptions grey;
    grey.moduleSize = s.moduleSize * 1.5;
    grey.rotation = 4;
    grey.antiAlias = true;
    grey.blurSigma = 0.6;
    const TBitmap greyBitmap = RenderToBitmap(s.symbology, s.text, grey, encode);
    // Binarised: the plain symbol in black and white, its format only.
    TRenderOptions plain;
    plain.moduleSize = s.moduleSize;
    const TBitmap plainBitmap = RenderToBitmap(s.symbology, s.text, plain, encode);
    for (const auto &[bitmap, suffix, flags, format, binarised] :
         {std::tuple{&greyBitmap, "_grey", kTryHarder, std::uint8_t{kAnyFormat}, false},
          std::tuple{&plainBitmap, "_binarised", std::uint8_t{0}, std::uint8_t{s.format}, true}}) {
      if (bitmap->Width() > 256 || bitmap->Height() > 256) {
        std::fprintf(stderr, "scan_small/%s%s: %d x %d is too large\n", s.name, suffix,
                     bitmap->Width(), bitmap->Height());
        continue;
      }
      Save("scan_small", std::string(s.name) + suffix,
           SmallScan(*bitmap, flags, format, binarised));
    }
  }
  // Light on dark with inversion, and a pure symbol.
  {
    TRenderOptions options;
    options.moduleSize = 2;
    options.invert = true;
    Save("scan_small", "qr_inverted",
         SmallScan(RenderToBitmap(TSymbology::QrCode, "inverted", options), kInversion, kQr, true));
    // At least 40 pixels each way: smaller pictures get no black matrix.
    options.invert = false;
    options.moduleSize = 4;
    options.quietZone = 1;
    Save("scan_small", "datamatrix_pure",
         SmallScan(RenderToBitmap(TSymbology::DataMatrix, "pure", options), kPure, kDataMatrix,
                   true));
  }
}

// --- qr_detector, dm_detector: width-1, height-1, scale and flags, bits -----

// The symbol's modules (quiet zone included) as a bit grid drawn at `scale`
// pixels per module; or, with scale 1, any rendered picture thresholded.
TBytes DetectorInput(const TBitmap &bitmap, int scale, std::uint8_t flags) {
  const int width = bitmap.Width() * scale;
  const int height = bitmap.Height() * scale;
  if (width > 256 || height > 256) {
    std::fprintf(stderr, "detector seed: %d x %d is too large\n", width, height);
    std::exit(1);
  }
  return Join({static_cast<std::uint8_t>(width - 1), static_cast<std::uint8_t>(height - 1),
               static_cast<std::uint8_t>((scale - 1) | (flags << 2))},
              BitTile(bitmap));
}

void DetectorSeeds() {
  TRenderOptions modules; // one pixel per module
  modules.moduleSize = 1;
  TRenderOptions turned; // a picture: 3 px per module, turned, thresholded
  turned.moduleSize = 3;
  turned.rotation = 17;
  turned.antiAlias = true;

  const std::uint8_t qrTryHarder = 1, qrPure = 2, dmPure = 1;
  for (const auto &[name, text, version] :
       {std::tuple{"v1", "QR 1", 1}, std::tuple{"v2", "QR version 2", 2},
        std::tuple{"v7", "QR version 7 carries its version in two blocks", 7}}) {
    TEncodeOptions encode;
    encode.qrVersion = version;
    const TBitmap grid = RenderToBitmap(TSymbology::QrCode, text, modules, encode);
    Save("qr_detector", std::string(name) + "_scale3",
         DetectorInput(grid, version == 7 ? 2 : 3, qrTryHarder));
    Save("qr_detector", std::string(name) + "_pure", DetectorInput(grid, 2, qrPure));
  }
  {
    TEncodeOptions encode;
    encode.qrVersion = 3;
    Save("qr_detector", "v3_turned",
         DetectorInput(RenderToBitmap(TSymbology::QrCode, "turned", turned, encode), 1, 0));
  }
  {
    TRenderOptions mirrored = modules;
    mirrored.mirror = true;
    Save("qr_detector", "v1_mirrored",
         DetectorInput(RenderToBitmap(TSymbology::QrCode, "mirror", mirrored), 3, 0));
  }

  for (const auto &[name, text, rows, columns] :
       {std::tuple{"10x10", "DM", 10, 10}, std::tuple{"20x20", "Data Matrix 20", 20, 20},
        std::tuple{"32x32", "Data Matrix with four regions, 32 x 32", 32, 32},
        std::tuple{"8x18", "rect", 8, 18}, std::tuple{"16x36", "rectangle 16x36", 16, 36}}) {
    TEncodeOptions encode;
    encode.dmRows = rows;
    encode.dmColumns = columns;
    const TBitmap grid = RenderToBitmap(TSymbology::DataMatrix, text, modules, encode);
    const int scale = std::min(4, 200 / std::max(grid.Width(), grid.Height()));
    Save("dm_detector", std::string(name) + "_scaled", DetectorInput(grid, scale, 0));
    Save("dm_detector", std::string(name) + "_pure", DetectorInput(grid, scale, dmPure));
  }
  {
    TEncodeOptions encode;
    encode.dmRows = encode.dmColumns = 14;
    Save("dm_detector", "14x14_turned",
         DetectorInput(RenderToBitmap(TSymbology::DataMatrix, "turned", turned, encode), 1, 0));
    TRenderOptions inverted = modules;
    inverted.invert = true;
    Save("dm_detector", "14x14_light_on_dark",
         DetectorInput(RenderToBitmap(TSymbology::DataMatrix, "light", inverted, encode), 3, 0));
  }
}

// --- qr_bitstream ---------------------------------------------------------

class TBitWriter {
public:
  TBitWriter &Put(int value, int width) {
    for (int b = width - 1; b >= 0; --b) {
      if (FBits % 8 == 0)
        FBytes.push_back(0);
      if ((value >> b) & 1)
        FBytes.back() |= static_cast<std::uint8_t>(0x80 >> (FBits % 8));
      ++FBits;
    }
    return *this;
  }
  TBytes Bytes() const { return FBytes; }

private:
  TBytes FBytes;
  int FBits = 0;
};

void QrBitStreamSeeds() {
  // Selector bytes: range (selector % 3) and version inside it (selector / 3).
  const std::uint8_t v1 = 0, v10 = 1, v27 = 2;
  const auto seed = [](const char *name, std::uint8_t selector, std::uint8_t level,
                       std::uint8_t flags, const TBitWriter &bits) {
    Save("qr_bitstream", name, Join({selector, level, flags}, bits.Bytes()));
  };
  // Numeric "01234567": mode 0001, count (10/12/14 bits), groups of 10 bits.
  seed("numeric_v1", v1, 0, 0,
       TBitWriter().Put(1, 4).Put(8, 10).Put(12, 10).Put(345, 10).Put(67, 7).Put(0, 4));
  seed("numeric_v27", v27, 1, 0, TBitWriter().Put(1, 4).Put(3, 14).Put(123, 10).Put(0, 4));
  // Alphanumeric "AC-42": mode 0010, count (9/11/13), pairs of 11 bits.
  seed("alnum_v10", v10, 2, 0,
       TBitWriter()
           .Put(2, 4)
           .Put(5, 11)
           .Put(10 * 45 + 12, 11)
           .Put(41 * 45 + 4, 11)
           .Put(2, 6)
           .Put(0, 4));
  // Byte mode "héllo" in UTF-8 with a charset hint, then ECI 26 (UTF-8) bytes.
  {
    TBitWriter bits;
    bits.Put(4, 4).Put(6, 8);
    for (const std::uint8_t b : std::string("h\xC3\xA9llo"))
      bits.Put(b, 8);
    bits.Put(7, 4).Put(26, 8).Put(4, 4).Put(2, 8).Put(0xC3, 8).Put(0xA9, 8).Put(0, 4);
    seed("byte_eci", v1, 3, 1, bits);
  }
  // Kanji mode: two characters (13 bits each), count 8/10/12 bits.
  seed("kanji_v1", v1, 0, 3,
       TBitWriter().Put(8, 4).Put(2, 8).Put(0x1AAA, 13).Put(0x0100, 13).Put(0, 4));
  // Hanzi (mode 1101, subset 1 = GB2312), one character.
  seed("hanzi_v10", v10, 1, 4,
       TBitWriter().Put(13, 4).Put(1, 4).Put(1, 10).Put(0x0301, 13).Put(0, 4));
  // Structured append (mode 0011: index, total, parity) then numeric.
  seed(
      "structured_append", v1, 1, 0,
      TBitWriter().Put(3, 4).Put(0x12, 8).Put(0x5A, 8).Put(1, 4).Put(3, 10).Put(999, 10).Put(0, 4));
  // FNC1 in first position (GS1), alphanumeric with a '%' (group separator).
  seed("fnc1_gs1", v10, 0, 8,
       TBitWriter()
           .Put(5, 4)
           .Put(2, 4)
           .Put(4, 11)
           .Put(0 * 45 + 1, 11)
           .Put(38 * 45 + 2, 11)
           .Put(0, 4));
  // FNC1 in second position with its application indicator.
  seed("fnc1_second", v27, 3, 0,
       TBitWriter().Put(9, 4).Put(37, 8).Put(4, 4).Put(1, 16).Put(0x41, 8).Put(0, 4));
}

// --- dm_bitstream -----------------------------------------------------------

void DmBitStreamSeeds() {
  const auto ascii = [](const std::string &text) {
    TBytes out;
    for (const char c : text)
      out.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) + 1));
    return out;
  };
  // ASCII and digit pairs (130 + NN), padded (129).
  Save("dm_bitstream", "ascii_digits", Join(ascii("Hello "), {142, 164, 186, 129}));
  // C40 "ABC" (one triple: 1600 C1 + 40 C2 + C3 + 1 = 23017), unlatch, ASCII.
  Save("dm_bitstream", "c40", Join({230, 89, 233, 254}, ascii("x")));
  // Text "abc" uses the same values as C40 "ABC".
  Save("dm_bitstream", "text", {239, 89, 233, 254, 129});
  // ANSI X12 "AB*" (A = 14, B = 15, * = 1): 14 * 1600 + 15 * 40 + 1 + 1.
  Save("dm_bitstream", "x12", {238, 87, 178, 254, 129});
  // EDIFACT "ABCD" (6-bit values 1..4) then the unlatch value 31.
  Save("dm_bitstream", "edifact", {240, 0x04, 0x20, 0xC4, 0x7C});
  // Base 256: a length and bytes, each scrambled by its position (255-state).
  {
    TBytes out = {231};
    const std::vector<int> plain = {3, 0xC3, 0xA9, 0x21};
    for (const int value : plain) {
      const int position = static_cast<int>(out.size()) + 1;
      out.push_back(static_cast<std::uint8_t>((value + (149 * position) % 255 + 1) % 256));
    }
    Save("dm_bitstream", "base256", out);
  }
  // ECI 26 (UTF-8): 241, value + 1; then the UTF-8 bytes in upper shift (235).
  Save("dm_bitstream", "eci_utf8", Join({241, 27, 235, 0xC3 - 127, 235, 0xA9 - 127}, ascii("!")));
  // FNC1 first (GS1) and structured append (sequence, file id).
  Save("dm_bitstream", "fnc1_gs1", Join({232}, Join({131, 139}, ascii("AB"))));
  Save("dm_bitstream", "structured_append", Join({233, 0x12, 7, 9}, ascii("part")));
}

// --- reedsolomon ------------------------------------------------------------

using ruvqr::Common::ReedSolomon::TGenericGF;
using ruvqr::Common::ReedSolomon::TGenericGFPoly;

// data followed by its `ecCount` check codewords (systematic encoding).
std::vector<std::int32_t> Encode(const TGenericGF &field, const std::vector<std::int32_t> &data,
                                 int ecCount) {
  auto generator = field.One();
  for (int i = 0; i < ecCount; ++i)
    generator = generator->multiply(TGenericGFPoly::Create(
        field, {1, field.exp((i + field.GeneratorBase()) % (field.size() - 1))}));
  const auto shifted = TGenericGFPoly::Create(field, data)->multiplyByMonomial(ecCount, 1);
  const auto remainder = shifted->divide(generator)[1];
  std::vector<std::int32_t> codeword = data;
  const auto &coefficients = remainder->coefficients();
  codeword.resize(data.size() + static_cast<std::size_t>(ecCount) - coefficients.size(), 0);
  codeword.insert(codeword.end(), coefficients.begin(), coefficients.end());
  return codeword;
}

void ReedSolomonSeeds() {
  struct FieldSeed {
    const char *name;
    std::uint8_t selector; // as ReedSolomonFuzzer.cpp maps it
    const TGenericGF &field;
    int ecCount;
  };
  const FieldSeed seeds[] = {
      {"qr", 0, TGenericGF::QrField(), 10},
      {"datamatrix", 1, TGenericGF::DataMatrixField(), 12},
      {"gf1024", 2, TGenericGF::Gf1024Field(), 8},
      {"gf4096", 3, TGenericGF::Gf4096Field(), 6},
      {"gf64", 4, TGenericGF::Gf64Field(), 6},
      {"gf16", 5, TGenericGF::Gf16Field(), 4},
      {"gf64b", 6, TGenericGF::Gf64FieldB(), 6},
      {"gf256b", 7, TGenericGF::Gf256FieldB(), 8},
  };
  for (const FieldSeed &s : seeds) {
    std::vector<std::int32_t> data;
    for (int i = 0; i < 12; ++i)
      data.push_back((i * 37 + 11) % s.field.size());
    std::vector<std::int32_t> codeword = Encode(s.field, data, s.ecCount);
    for (int errors = 0; errors <= s.ecCount / 2 + 1; errors += 2) {
      std::vector<std::int32_t> received = codeword;
      for (int e = 0; e < errors; ++e)
        received[static_cast<std::size_t>(e * 3)] ^= 1 + e;
      TBytes bytes{s.selector, 0, static_cast<std::uint8_t>(s.ecCount)};
      for (const std::int32_t c : received) {
        if (s.field.size() > 256)
          bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        bytes.push_back(static_cast<std::uint8_t>(c));
      }
      Save("reedsolomon", std::string(s.name) + "_errors" + std::to_string(errors), bytes);
    }
  }
}

// --- inifile ----------------------------------------------------------------

TBytes Text(const std::string &text) {
  return TBytes(text.begin(), text.end());
}

void IniFileSeeds() {
  Save("inifile", "settings_bom_crlf",
       Text("\xEF\xBB\xBF[RuvWebcamQR]\r\ncam=USB Camera (046d:0825)\r\nmedia=640 x 480  YUY2  30 "
            "fps\r\npre=60\r\nreverse=1\r\n"));
  Save("inifile", "comments_duplicates_lf",
       Text("; settings\n# other tool\n[Other]\nkey = value \n\n[ruvwebcamqr]\ncam=a\ncam=b\n"
            "pre=0x3C\n[RuvWebcamQR]\nmedia=\n"));
  Save("inifile", "no_section_cr", Text("cam=orphan\rpre=-1\r[ RuvWebcamQR ]\rreverse = 0\r"));
  Save("inifile", "junk", Text(std::string("\x00\xFF\xFE[\r\n=\r\n]\n[]\n\xC3(x=\xE2\x82", 22)));
}

// --- imageloader ------------------------------------------------------------

TBytes Encoded(const QImage &image, const char *format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return TBytes(bytes.begin(), bytes.end());
}

void ImageLoaderSeeds() {
  TRenderOptions options;
  options.moduleSize = 1;
  const TBitmap bitmap = RenderToBitmap(TSymbology::QrCode, "img", options);
  QImage grey(bitmap.Width(), bitmap.Height(), QImage::Format_Grayscale8);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      grey.scanLine(y)[x] = static_cast<uchar>(bitmap.GetPixel(x, y) >> 8);
  Save("imageloader", "qr.png", Encoded(grey, "PNG"));
  Save("imageloader", "qr.jpg", Encoded(grey, "JPEG", 50));
  Save("imageloader", "qr.bmp", Encoded(grey.convertToFormat(QImage::Format_Indexed8), "BMP"));
  Save("imageloader", "qr.pgm", Encoded(grey, "PGM"));
  QImage rgba = grey.convertToFormat(QImage::Format_ARGB32);
  rgba.setPixel(0, 0, 0x00000000);
  Save("imageloader", "qr_alpha.png", Encoded(rgba, "PNG"));
  Save("imageloader", "qr.ppm", Encoded(rgba.convertToFormat(QImage::Format_RGB32), "PPM"));
  // The smallest GIF: 1 x 1, one colour, LZW minimum code size 2.
  Save("imageloader", "pixel.gif",
       {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  gOut = argv[1];
  ScanSeeds();
  ScanSmallSeeds();
  DetectorSeeds();
  QrBitStreamSeeds();
  DmBitStreamSeeds();
  ReedSolomonSeeds();
  IniFileSeeds();
  ImageLoaderSeeds();
  return 0;
}
