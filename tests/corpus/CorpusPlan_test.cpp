/*
 * Checks which frames are planned for the corpus and that each built frame agrees with its
 * manifest entry. PlanCorpus yields the plans, and BuildFrame turns one plan into the bytes of a
 * picture file and an entry with its group, level, format and expected texts. The tests decode
 * those bytes again and hold picture and entry against the plan. Building must depend on the plan
 * alone, since the same plan has to give the same bytes twice.
 */
#include "CorpusPlan.h"

#include "ReadResult.h"
#include "ScanManager.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>

namespace ruvqr::bench {
namespace {

TEST(CorpusPlanTest, EveryGroupAndLevelHasEnoughFramesOfBothSizes) {
  // Asks for 30 frames for each group and level with a symbol and 8 without one; the counts below
  // expect just these numbers.
  const std::vector<TFramePlan> plans = PlanCorpus({30, 8});
  std::map<std::string, std::set<int>> widths; // "group/level"
  std::map<std::string, int> counts;
  for (const TFramePlan &s : plans) {
    ++counts[s.group + "/" + s.level];
    widths[s.group + "/" + s.level].insert(s.width);
  }
  const std::set<int> bothSizes{640, 1920};
  for (const std::string &g : SymbolGroups())
    for (const std::string &l : LevelsOf(g)) {
      // A group and level missing from the plans is created here by operator[] with count 0 and no
      // widths, so it fails the comparison instead of being passed over.
      EXPECT_EQ(counts[g + "/" + l], 30) << g << " " << l;
      EXPECT_EQ(widths[g + "/" + l], bothSizes) << g << " " << l;
    }
  const std::string none = std::string(kNoSymbolGroup) + "/" + kNoSymbolLevel;
  EXPECT_EQ(counts[none], 8);
  EXPECT_EQ(widths[none], bothSizes);
}

// Digits of EAN/UPC texts end in a valid check digit (weights 3 and 1 from
// the right, the check digit excluded).
bool CheckDigitValid(const std::string &digits) {
  // For 5901234123457 the weighted sum of the first twelve digits is 83, and 10 - 3 = 7 matches
  // the last digit. The text must be non-empty and hold digits only, because back() is read
  // without a check.
  int sum = 0;
  for (std::size_t i = 0; i + 1 < digits.size(); ++i) {
    const int weight = (digits.size() - 2 - i) % 2 == 0 ? 3 : 1;
    sum += weight * (digits[i] - '0');
  }
  // The outer remainder matters when the sum is a multiple of 10: 10 - 0 = 10 has to become check
  // digit 0.
  return (10 - sum % 10) % 10 == digits.back() - '0';
}

// The name becomes part of the test's name, so it must be unique among the cases and made of
// letters, digits or underscores.
struct TBuildCase {
  std::string name;
  TFramePlan plan;
};

// ctest names a parameterised test after its printed parameter: the case name.
void PrintTo(const TBuildCase &c, std::ostream *os) {
  *os << c.name;
}

class CorpusFrameTest : public testing::TestWithParam<TBuildCase> {};

TEST_P(CorpusFrameTest, SameFramePlanGivesTheSameFileAndEntry) {
  const TFramePlan &plan = GetParam().plan;
  const TBuiltFrame a = BuildFrame(plan);
  const TBuiltFrame b = BuildFrame(plan);
  EXPECT_EQ(a.entry, b.entry);
  // Compared inside EXPECT_TRUE, so a mismatch does not print both files byte by byte.
  EXPECT_TRUE(a.fileBytes == b.fileBytes);

  const TGreyImage grey = DecodeGrey(a.fileBytes);
  EXPECT_EQ(grey.width, plan.width);
  EXPECT_EQ(grey.height, plan.height);
  EXPECT_EQ(a.entry.group, plan.group);
  EXPECT_EQ(a.entry.level, plan.level);
  // The extension follows the parameters in the entry: jpeg=0 goes with a .png file, anything else
  // with .jpg.
  EXPECT_EQ(a.entry.file.substr(a.entry.file.size() - 4),
            a.entry.params.find("jpeg=0") != std::string::npos ? ".png" : ".jpg");

  // Only the index differs from the first plan, so the index alone must change the bytes.
  TFramePlan next = plan;
  ++next.index;
  EXPECT_FALSE(BuildFrame(next).fileBytes == a.fileBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CorpusFrameTest,
    testing::Values(TBuildCase{"QrCamera", {"QR_CODE", "camera", 0, 640, 480}},
                    TBuildCase{"AddOnHardCloseUp", {"EAN_UPC_ADDON", "hard", 2, 1920, 1080}},
                    // Its first digits are no UPC-E number: drawn again.
                    TBuildCase{"UpcERedrawn", {"UPC_E", "clean", 14, 640, 480}},
                    TBuildCase{"Text", {kNoSymbolGroup, kNoSymbolLevel, 0, 640, 480}},
                    TBuildCase{"Clutter", {kNoSymbolGroup, kNoSymbolLevel, 2, 640, 480}},
                    TBuildCase{"NarrowCode39", {"CODE_39", "narrow", 0, 640, 480}},
                    TBuildCase{"BlurredSymbols", {kNoSymbolGroup, kNoSymbolLevel, 48, 640, 480}},
                    TBuildCase{"CutSymbols", {kNoSymbolGroup, kNoSymbolLevel, 49, 640, 480}}),
    [](const testing::TestParamInfo<TBuildCase> &info) { return info.param.name; });

// The text in the manifest is the text in the picture: the engine reads the
// clean QR frames back, and EAN/UPC numbers carry their check digit.
TEST(CorpusPlanTest, ManifestTextMatchesTheSymbol) {
  for (int i = 0; i < 3; ++i) {
    const TBuiltFrame frame = BuildFrame({"QR_CODE", "clean", i, 640, 480});
    TBitmap bitmap = BitmapFromGrey(DecodeGrey(frame.fileBytes));
    TScanManager manager(TBarcodeFormat::QR_CODE, nullptr);
    const std::unique_ptr<TReadResult> result = manager.Scan(bitmap);
    ASSERT_NE(result, nullptr) << frame.entry.file;
    ASSERT_EQ(frame.entry.expected.size(), 1u);
    EXPECT_EQ(result->text(), frame.entry.expected[0]) << frame.entry.file;
  }
  const std::map<std::string, std::size_t> lengths{
      {"EAN_13", 13}, {"EAN_8", 8}, {"UPC_A", 12}, {"UPC_E", 8}};
  for (const auto &[group, length] : lengths) {
    const TBuiltFrame frame = BuildFrame({group, "clean", 0, 640, 480});
    ASSERT_EQ(frame.entry.expected.size(), 1u);
    const std::string &digits = frame.entry.expected[0];
    EXPECT_EQ(digits.size(), length) << group;
    // The length of 8 is still checked for UPC_E; only the check digit formula is left out.
    if (group != "UPC_E") { // UPC-E's check digit belongs to its UPC-A form
      EXPECT_TRUE(CheckDigitValid(digits)) << group << " " << digits;
    }
  }
  const TBuiltFrame addOn = BuildFrame({"EAN_UPC_ADDON", "clean", 0, 640, 480});
  const std::string &digits = addOn.entry.expected.at(0);
  // The main number is followed by an add-on of 2 or 5 digits, so an EAN_13 text has 15 or 18
  // digits and the other format 14 or 17.
  const std::size_t mainLength = addOn.entry.format == "EAN_13" ? 13 : 12;
  EXPECT_TRUE(digits.size() == mainLength + 2 || digits.size() == mainLength + 5) << digits;
  // The add-on is cut off first, because the check digit is the last digit of the main number and
  // not of the whole text.
  EXPECT_TRUE(CheckDigitValid(digits.substr(0, mainLength))) << digits;
}

} // namespace
} // namespace ruvqr::bench
