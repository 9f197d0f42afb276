// Image files: PNM round trips, format by extension, PNG structure, errors.

#include "ImageFile.h"
#include "RenderTestUtil.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ruvqr::testsupport {
namespace {

using rendertest::TTempFile;

// The temporary TTempFile dies as the function returns, so its destructor deletes any file of that
// name and only the copied path survives. Nothing removes a file written there later, so the
// callers use it for paths where no file should appear.
std::string TempPath(const std::string &name) {
  return TTempFile(name).Path();
}

// The stream buffer iterators take raw bytes without skipping white space. A file that cannot be
// opened gives an empty vector, which the size assertions in the callers then catch.
std::vector<unsigned char> ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream closes at the end of the statement, so the bytes are on disk before the next
// call reads them. The string carries its own length, so embedded zero bytes are written too.
void WriteAll(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Red follows the column, green the row and blue their sum, so swapped axes or channels change the
// picture: pixel (6, 4) is 222, 44, 10. In larger pictures the terms pass 255 and spill into
// neighbouring bits, so tests compare with GetPixel, not with this formula.
TBitmap Colourful(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, static_cast<std::uint32_t>((x * 37) << 16 | (y * 11) << 8 | (x + y)));
  return b;
}

TEST(ImageFilePnm, PpmRoundTripIsExact) {
  const TBitmap b = Colourful(7, 5); // odd width: row stride padding must not leak
  const TTempFile file("rt.ppm");
  const std::string &path = file.Path();
  WritePpm(b, path);
  const TBitmap back = ReadPnm(path);
  ASSERT_EQ(back.Width(), 7);
  ASSERT_EQ(back.Height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(back.GetPixel(x, y), b.GetPixel(x, y));
  // An 11-byte header plus 105 pixel bytes makes 116; padding kept at the end of any row would
  // make the file longer.
  EXPECT_EQ(ReadAll(path).size(), std::string("P6\n7 5\n255\n").size() + 7 * 5 * 3);
}

TEST(ImageFilePnm, PgmHoldsTheGreyLevels) {
  // Both colours are grey because a PGM stores one level per pixel and could not give back a
  // coloured picture exactly.
  const TBitmap b = RenderToBitmap(TSymbology::QrCode, "pgm", [] {
    TRenderOptions o;
    o.moduleSize = 2;
    o.dark = Grey(30);
    o.light = Grey(230);
    return o;
  }());
  const TTempFile file("rt.pgm");
  const std::string &path = file.Path();
  WritePgm(b, path);
  const TBitmap back = ReadPnm(path);
  ASSERT_EQ(back.Width(), b.Width());
  // Counting the mismatches gives one failure with a total instead of one message per pixel.
  int differing = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      differing += back.GetPixel(x, y) != b.GetPixel(x, y);
  EXPECT_EQ(differing, 0);
}

struct TExtensionCase {
  const char *name;
  std::vector<unsigned char> magic;
};

class ImageFileExtension : public testing::TestWithParam<TExtensionCase> {};

TEST_P(ImageFileExtension, WriteImageChoosesTheFormatByExtension) {
  const TTempFile file(GetParam().name);
  const std::string &path = file.Path();
  WriteImage(Colourful(3, 3), path);
  const std::vector<unsigned char> bytes = ReadAll(path);
  // This must be an assertion that stops the test: std::equal reads as many bytes as the magic
  // holds and would run past the end of a shorter file.
  ASSERT_GE(bytes.size(), GetParam().magic.size());
  EXPECT_TRUE(std::equal(GetParam().magic.begin(), GetParam().magic.end(), bytes.begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFileExtension,
    testing::Values(TExtensionCase{"a.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
                    TExtensionCase{"b.PNG", {0x89, 'P', 'N', 'G'}},
                    TExtensionCase{"c.pgm", {'P', '5'}}, TExtensionCase{"d.ppm", {'P', '6'}},
                    TExtensionCase{"e.pnm", {'P', '6'}}),
    [](const testing::TestParamInfo<TExtensionCase> &info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "a.png" becomes
      // "a_png".
      std::string name = info.param.name;
      for (char &c : name)
        if (c == '.')
          c = '_';
      return name;
    });

// PNG layout: IHDR with size, 8-bit RGB; IDAT holds a zlib stream of stored
// blocks whose payload is each row prefixed by filter byte 0.
TEST(ImageFilePng, ChunksAndStoredPixelData) {
  // The 16-bit length of a stored block ends at 65,535, so this picture forces the loop below to
  // follow more than one block.
  const TBitmap b = Colourful(300, 80); // 72,080 raw bytes: two stored blocks
  const TTempFile file("layout.png");
  const std::string &path = file.Path();
  WritePng(b, path);
  const std::vector<unsigned char> f = ReadAll(path);
  // PNG integers are big-endian. The lambda does not check bounds, so the file size has to be
  // asserted before the first call.
  const auto be32 = [&](std::size_t at) {
    return (std::uint32_t{f[at]} << 24) | (std::uint32_t{f[at + 1]} << 16) |
           (std::uint32_t{f[at + 2]} << 8) | f[at + 3];
  };
  // The signature (8), the chunk length and type (4 + 4), the IHDR data (13) and its CRC (4) add
  // up to 33, which is also where the next chunk starts.
  ASSERT_GT(f.size(), 33u);
  EXPECT_EQ(be32(8), 13u);
  EXPECT_EQ(std::string(f.begin() + 12, f.begin() + 16), "IHDR");
  EXPECT_EQ(be32(16), 300u);
  EXPECT_EQ(be32(20), 80u);
  EXPECT_EQ(f[24], 8);
  EXPECT_EQ(f[25], 2);
  const std::size_t idat = 33;
  const std::uint32_t idatLength = be32(idat);
  EXPECT_EQ(std::string(f.begin() + idat + 4, f.begin() + idat + 8), "IDAT");
  // Inflate the stored blocks by hand.
  std::vector<unsigned char> raw;
  std::size_t p = idat + 8 + 2; // after the zlib header
  bool last = false;
  while (!last) {
    ASSERT_LT(p + 5, f.size());
    // Bit 0 marks the final block and bits 1 and 2 give its type, zero meaning stored. Stored data
    // ends on a byte boundary, so each header starts a new byte.
    last = (f[p] & 1) != 0;
    ASSERT_EQ(f[p] & 6, 0); // stored
    // Unlike the chunk fields, these two lengths are little-endian. The second is the complement
    // of the first, hence the XOR of 0xFFFF.
    const std::size_t len = f[p + 1] | (f[p + 2] << 8);
    const std::size_t nlen = f[p + 3] | (f[p + 4] << 8);
    ASSERT_EQ(len ^ nlen, 0xFFFFu);
    raw.insert(raw.end(), f.begin() + p + 5, f.begin() + p + 5 + len);
    p += 5 + len;
  }
  EXPECT_EQ(p + 4, idat + 8 + idatLength); // adler32 closes the stream
  ASSERT_EQ(raw.size(), (300u * 3 + 1) * 80);
  for (int y = 0; y < 80; y += 13)
    for (int x = 0; x < 300; x += 17) {
      // A row takes 1 + 300 * 3 = 901 bytes, and pixel x starts 1 + 3x bytes into it.
      const std::size_t at = static_cast<std::size_t>(y) * 901;
      ASSERT_EQ(raw[at], 0);
      const std::uint32_t rgb = b.GetPixel(x, y);
      EXPECT_EQ(raw[at + 1 + x * 3], (rgb >> 16) & 0xFF);
      EXPECT_EQ(raw[at + 2 + x * 3], (rgb >> 8) & 0xFF);
      EXPECT_EQ(raw[at + 3 + x * 3], rgb & 0xFF);
    }
  // Length, type and CRC add 12 bytes to the IDAT data. IEND is 12 bytes with no data, so the file
  // must end right after it.
  const std::size_t iend = idat + 12 + idatLength;
  EXPECT_EQ(std::string(f.begin() + iend + 4, f.begin() + iend + 8), "IEND");
  EXPECT_EQ(iend + 12, f.size());
  // CRC of IEND (no data) is the well-known AE 42 60 82.
  EXPECT_EQ(be32(iend + 8), 0xAE426082u);
}

struct TBadPnmCase {
  const char *name;
  std::string bytes;
};

class ImageFileBadPnm : public testing::TestWithParam<TBadPnmCase> {};

TEST_P(ImageFileBadPnm, ReadingThrows) {
  const TTempFile file(std::string("bad_") + GetParam().name);
  const std::string &path = file.Path();
  WriteAll(path, GetParam().bytes);
  EXPECT_THROW(ReadPnm(path), std::runtime_error);
}

// The sixteen-bit case passes its length, 13 header bytes plus 2, because a plain literal would
// stop at the first zero byte. The truncated case announces 48 pixel bytes and supplies 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFileBadPnm,
    testing::Values(TBadPnmCase{"Empty", ""}, TBadPnmCase{"AsciiPpm", "P3\n1 1\n255\n0 0 0\n"},
                    TBadPnmCase{"Truncated", "P6\n4 4\n255\n\x01\x02"},
                    TBadPnmCase{"SixteenBit", std::string("P5\n1 1\n65535\n\0\0", 15)},
                    TBadPnmCase{"NoNumbers", "P5\nx y\n255\n"},
                    TBadPnmCase{"ZeroWidth", "P5\n0 1\n255\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ImageFileErrors, UnwritablePathAndEmptyBitmapThrow) {
  EXPECT_THROW(WritePng(Colourful(2, 2), "/nonexistent-dir/x.png"), std::runtime_error);
  EXPECT_THROW(WritePpm(TBitmap{}, TempPath("empty.ppm")), std::runtime_error);
  // TempPath has just deleted any file of this name, so opening it has to fail.
  EXPECT_THROW(ReadPnm(TempPath("missing.ppm")), std::runtime_error);
}

TEST(ImageFilePnm, CommentsInTheHeaderAreSkipped) {
  const TTempFile file("comment.pgm");
  const std::string &path = file.Path();
  // One comment follows the magic and one the dimensions, so skipping has to work between any two
  // header fields tried here. The two bytes after 255 are the pixels.
  WriteAll(path, std::string("P5\n# made by hand\n2 1\n# depth\n255\n") + "\x10\xF0");
  const TBitmap b = ReadPnm(path);
  ASSERT_EQ(b.Width(), 2);
  EXPECT_EQ(b.GetPixel(0, 0), Grey(0x10));
  EXPECT_EQ(b.GetPixel(1, 0), Grey(0xF0));
}

} // namespace
} // namespace ruvqr::testsupport
