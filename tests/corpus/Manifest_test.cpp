/*
 * Checks the tab-separated manifest that ties picture files to the texts expected in them.
 * FormatManifest and ParseManifest must undo each other, with escapes keeping tabs and line ends
 * inside a field. ParseManifest also takes a second layout, with one row per expected text, and
 * merges the rows of one picture. A header it does not know, a short row or an unreadable file
 * ends in std::runtime_error.
 */
#include "Manifest.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ruvqr::bench {
namespace {

TEST(ManifestTest, RoundTripKeepsEveryField) {
  // The entries hold what is easily lost: control characters, UTF-8 bytes, sizes of 0, and a list
  // ending in an empty text, which must stay distinct from an empty list. The literal is split
  // after \x1d because the e that follows would be taken as another hex digit.
  const std::vector<TManifestEntry> entries{
      {"qr_code/clean_000_640x480.png",
       "QR_CODE",
       "QR_CODE",
       "clean",
       640,
       480,
       {"tab\there\nnew line\r\\back\x1d"
        "end \xE6\x97\xA5"},
       "kind=clean module=3.50"},
      {"ean_upc_addon/hard_001_1920x1080.jpg",
       "EAN_UPC_ADDON",
       "EAN_13",
       "hard",
       1920,
       1080,
       {"590123412345712"},
       "kind=small"},
      {"none/none_000_640x480.png", "NONE", "NONE", "none", 640, 480, {}, "backdrop=text"},
      {"photo.jpg", "QR_CODE", "QR_CODE", "x", 0, 0, {"first", "second", ""}, ""}};
  EXPECT_EQ(ParseManifest(FormatManifest(entries)), entries);
}

TEST(ManifestTest, EscapesKeepLinesAndFieldsIntact) {
  // Tab, newline and backslash have short escapes; the other control bytes become \x and two hex
  // digits.
  const std::string escaped = EscapeText("a\tb\nc\\d\x01\x7f");
  EXPECT_EQ(escaped, "a\\tb\\nc\\\\d\\x01\\x7f");
  EXPECT_EQ(UnescapeText(escaped), "a\tb\nc\\d\x01\x7f");
  // Cut or unknown escapes stay as they are.
  EXPECT_EQ(UnescapeText("\\q \\x4 \\"), "\\q \\x4 \\");
}

TEST(ManifestTest, PhotoManifestMergesTheRowsOfOnePhoto) {
  const std::string content =
      "path\tsymbology\texpected_text\tsource_repo\tlicense\ttruth_source\r\n"
      "boofcv-qr/shadows/a.jpg\tQR\tfirst\\tcode\trepo\tMIT\tgiven\r\n"
      "boofcv-qr/shadows/a.jpg\tQR\tsecond\trepo\tMIT\tgiven\r\n"
      "quagga2/ean_extended/b.jpg\tEAN-13+5\t978020137962452495\trepo\tMIT\tgiven\r\n"
      "libdmtx/c.png\tDataMatrix\t\trepo\tBSD\tnone\r\n"
      "d.jpg\tCode128\t\\x1d01\trepo\tMIT\tgiven\r\n";
  const std::vector<TManifestEntry> entries = ParseManifest(content);
  // Five rows give four entries, since the first two share a path and their texts are collected in
  // row order.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].file, "boofcv-qr/shadows/a.jpg");
  EXPECT_EQ(entries[0].group, "QR_CODE");
  EXPECT_EQ(entries[0].level, "boofcv-qr/shadows");
  EXPECT_EQ(entries[0].expected, (std::vector<std::string>{"first\tcode", "second"}));
  EXPECT_EQ(entries[1].group, "EAN_UPC_ADDON");
  // The group records the add-on, while the format names the main symbol alone.
  EXPECT_EQ(entries[1].format, "EAN_13");
  EXPECT_EQ(entries[1].level, "quagga2/ean_extended");
  EXPECT_TRUE(entries[2].expected.empty()); // unknown text: never judged
  EXPECT_EQ(entries[2].format, "DATA_MATRIX");
  EXPECT_EQ(entries[2].level, "libdmtx");
  EXPECT_EQ(entries[3].expected, std::vector<std::string>{"\x1d"
                                                          "01"});
  // The level is the directory part of the path, and a file without a directory gets a single dot.
  EXPECT_EQ(entries[3].level, ".");
}

TEST(ManifestTest, RejectsWhatItCannotRead) {
  EXPECT_THROW(ParseManifest(""), std::runtime_error);
  EXPECT_THROW(ParseManifest("name\ttext\n"), std::runtime_error);
  // The header is a valid one with seven columns; the row fails because it has only two fields.
  EXPECT_THROW(ParseManifest("file\tgroup\tformat\tlevel\tsize\texpected\tparams\na\tb\n"),
               std::runtime_error);
  EXPECT_THROW(ReadManifest("/nonexistent/manifest.tsv"), std::runtime_error);
}

} // namespace
} // namespace ruvqr::bench
