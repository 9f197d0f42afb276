// The run and area labelling of the connected-area search against a plain
// pixel-by-pixel flood fill: the runs cover exactly the dark pixels, the
// areas are the 8-connected parts, numbered in the order their first runs
// come, with their pixel counts and boxes; the grown view is a 3 x 3
// dilation. Random pictures of every density and widths around the 32-pixel
// words, and shapes whose branches meet only further down.

#include "Datamatrix/Internal/DarkAreas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using ruvqr::Common::TBitMatrix;
using namespace ruvqr::Datamatrix::Internal;

// Dark as the view sees it.
std::vector<std::vector<bool>> Pixels(const TView &view) {
  // The view's inversion is settled here through view.dark, so the flood fill and all later checks
  // work on a plain grid indexed by row, then column.
  const int width = view.image->width();
  const int height = view.image->height();
  std::vector<std::vector<bool>> dark(static_cast<std::size_t>(height),
                                      std::vector<bool>(static_cast<std::size_t>(width)));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      dark[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = view.dark(x, y);
  return dark;
}

// 8-connected components by flood fill: a label per dark pixel (-1 light).
std::vector<std::vector<int>> FloodLabels(const std::vector<std::vector<bool>> &dark, int &count) {
  // Components are numbered from 0 in the order a row-by-row scan first meets them, and count
  // returns how many there are. It is the slow but simple reference the labelling is compared
  // with.
  const int height = static_cast<int>(dark.size());
  const int width = height > 0 ? static_cast<int>(dark[0].size()) : 0;
  std::vector<std::vector<int>> label(static_cast<std::size_t>(height),
                                      std::vector<int>(static_cast<std::size_t>(width), -1));
  count = 0;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!dark[y][x] || label[y][x] >= 0)
        continue;
      // Pixels are labelled when they go on the stack, not when they come off, so none is pushed
      // twice.
      label[y][x] = count;
      stack.assign(1, {x, y});
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx;
            const int ny = py + dy;
            // The bounds are tested first, so the grids are never indexed outside the picture. The
            // pixel itself, at dx = dy = 0, already has a label and is skipped here as well.
            if (nx < 0 || ny < 0 || nx >= width || ny >= height || !dark[ny][nx] ||
                label[ny][nx] >= 0)
              continue;
            label[ny][nx] = count;
            stack.emplace_back(nx, ny);
          }
      }
      ++count;
    }
  return label;
}

// Checks the labelling of `view` against the flood fill.
void ExpectSameAsFloodFill(const TView &view, bool grow) {
  // A failed ASSERT ends only this helper, and the loops that call it go on with the next view.
  std::vector<std::vector<bool>> dark = Pixels(view);
  if (grow) {
    // The dilation reads from this unchanged copy. Reading the grid being written would let pixels
    // that have just turned dark spread further. A lone dark pixel at (5, 5) must darken only
    // columns 4 to 6 of rows 4 to 6.
    const std::vector<std::vector<bool>> plain = dark;
    const int height = static_cast<int>(plain.size());
    const int width = height > 0 ? static_cast<int>(plain[0].size()) : 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        bool any = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            any = any || (nx >= 0 && ny >= 0 && nx < width && ny < height && plain[ny][nx]);
          }
        dark[y][x] = any;
      }
  }
  int floodCount = 0;
  const auto label = FloodLabels(dark, floodCount);
  // The labelling gets the view as it is and does the growing itself; only the reference grid was
  // grown by hand above.
  const TLabelledAreas areas = labelledAreas(view, grow);
  // The two lists run in parallel, areaOf[k] being the area of runs[k], and the loops below index
  // both with the same k.
  ASSERT_EQ(areas.areaOf.size(), areas.runs.size());

  // The runs: in order, maximal, and exactly the dark pixels.
  const int height = static_cast<int>(dark.size());
  const int width = height > 0 ? static_cast<int>(dark[0].size()) : 0;
  // Reads the first row for the width, so the picture must have at least one row.
  std::vector<std::vector<bool>> covered(dark.size(), std::vector<bool>(dark[0].size()));
  for (std::size_t k = 0; k < areas.runs.size(); ++k) {
    const TRun &run = areas.runs[k];
    // Both ends of a run belong to it, which is why x1 must be below the width and the loop below
    // includes it. These checks also keep the writes to covered in range.
    ASSERT_TRUE(run.y >= 0 && run.y < height && run.x0 >= 0 && run.x0 <= run.x1 && run.x1 < width)
        << "run " << k;
    if (k > 0) {
      const TRun &before = areas.runs[k - 1];
      // Two runs in one row need at least one light pixel between them. After a run 3 .. 5 a run
      // from 6 fails, as 5 + 1 < 6 is false and both should have been one run, while a run from 7
      // passes.
      ASSERT_TRUE(before.y < run.y || (before.y == run.y && before.x1 + 1 < run.x0))
          << "run " << k << " not after, or not apart from, the one before";
    }
    for (int x = run.x0; x <= run.x1; ++x)
      covered[run.y][x] = true;
  }
  ASSERT_EQ(covered, dark);

  // The areas: one per flood-fill component, numbered in order of first run.
  ASSERT_EQ(static_cast<int>(areas.boxes.size()), floodCount);
  // Maps each area to its flood-fill component, -1 until the area's first run is met. The runs
  // cover every dark pixel and both counts are equal, so once the loop passes, areas and
  // components match one to one and no entry is left at -1.
  std::vector<int> componentOfArea(areas.boxes.size(), -1);
  int nextArea = 0;
  for (std::size_t k = 0; k < areas.runs.size(); ++k) {
    const TRun &run = areas.runs[k];
    const int area = areas.areaOf[k];
    ASSERT_TRUE(area >= 0 && area < static_cast<int>(areas.boxes.size())) << "run " << k;
    if (componentOfArea[area] < 0) {
      // A new area must take the next free number, so area 2 may not turn up before area 1 has had
      // a run.
      ASSERT_EQ(area, nextArea) << "areas numbered out of order at run " << k;
      ++nextArea;
      componentOfArea[area] = label[run.y][run.x0];
    }
    // The first pixel can stand for the whole run, because the pixels of a run are connected.
    ASSERT_EQ(componentOfArea[area], label[run.y][run.x0]) << "run " << k;
  }
  // Boxes and pixel counts.
  std::vector<TAreaBox> expected(static_cast<std::size_t>(floodCount));
  std::vector<bool> seen(static_cast<std::size_t>(floodCount), false);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int c = label[y][x];
      if (c < 0)
        continue;
      TAreaBox &box = expected[static_cast<std::size_t>(c)];
      if (!seen[c]) {
        seen[c] = true;
        // The fields are the pixel count, left, top, right and bottom. The scan goes down the
        // rows, so the first pixel met already fixes the top, and only the other three sides can
        // still grow.
        box = {0, x, y, x, y};
      }
      ++box.pixels;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  for (std::size_t a = 0; a < areas.boxes.size(); ++a) {
    const TAreaBox &box = areas.boxes[a];
    // The expected boxes are in component order, so each is looked up through the map rather than
    // by the area's own number.
    const TAreaBox &want = expected[static_cast<std::size_t>(componentOfArea[a])];
    EXPECT_EQ(box.pixels, want.pixels) << "area " << a;
    EXPECT_EQ(box.left, want.left) << "area " << a;
    EXPECT_EQ(box.top, want.top) << "area " << a;
    EXPECT_EQ(box.right, want.right) << "area " << a;
    EXPECT_EQ(box.bottom, want.bottom) << "area " << a;
  }
}

struct TRandomCase {
  int width;
  int height;
  double density;
  unsigned seed;
};

class DmDarkAreas : public ::testing::TestWithParam<TRandomCase> {};

TEST_P(DmDarkAreas, MatchAFloodFillInEveryView) {
  const TRandomCase &c = GetParam();
  TBitMatrix image(c.width, c.height);
  // The fixed seed repeats the same picture on every run with the same standard library; how
  // bernoulli_distribution uses the generator may differ between libraries.
  std::mt19937 random(c.seed);
  std::bernoulli_distribution darkPixel(c.density);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      image.setBit(x, y, darkPixel(random));
  for (const bool invert : {false, true})
    for (const bool grow : {false, true}) {
      SCOPED_TRACE("invert " + std::to_string(invert) + ", grow " + std::to_string(grow));
      ExpectSameAsFloodFill(TView{&image, invert}, grow);
    }
  // Either view from the gaps between the other view's runs: the same runs
  // and areas as from the pixels.
  for (const bool invert : {false, true}) {
    SCOPED_TRACE("from the gaps, invert " + std::to_string(invert));
    // The opposite view's dark runs are this view's light stretches. In a row 8 wide, an opposite
    // run 2 .. 4 leaves the gaps 0 .. 1 and 5 .. 7, which must come out as the runs here.
    const TLabelledAreas opposite = labelledAreas(TView{&image, !invert}, false);
    const TLabelledAreas direct = labelledAreas(TView{&image, invert}, false);
    const TLabelledAreas fromGaps = labelledAreas(TView{&image, invert}, false, &opposite.runs);
    // Has to stop the test on a mismatch, since the loop indexes both lists up to the length of
    // the direct one.
    ASSERT_EQ(fromGaps.runs.size(), direct.runs.size());
    for (std::size_t k = 0; k < direct.runs.size(); ++k) {
      const TRun &a = fromGaps.runs[k];
      const TRun &b = direct.runs[k];
      ASSERT_TRUE(a.y == b.y && a.x0 == b.x0 && a.x1 == b.x1) << "run " << k;
    }
    EXPECT_EQ(fromGaps.areaOf, direct.areaOf);
    ASSERT_EQ(fromGaps.boxes.size(), direct.boxes.size());
    for (std::size_t a = 0; a < direct.boxes.size(); ++a) {
      const TAreaBox &x = fromGaps.boxes[a];
      const TAreaBox &y = direct.boxes[a];
      EXPECT_TRUE(x.pixels == y.pixels && x.left == y.left && x.top == y.top &&
                  x.right == y.right && x.bottom == y.bottom)
          << "area " << a;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, DmDarkAreas,
    ::testing::Values(TRandomCase{1, 1, 1.0, 1}, TRandomCase{1, 40, 0.5, 2},
                      TRandomCase{40, 1, 0.5, 3}, TRandomCase{31, 23, 0.5, 4},
                      TRandomCase{32, 23, 0.3, 5}, TRandomCase{33, 23, 0.7, 6},
                      TRandomCase{64, 17, 0.5, 7}, TRandomCase{95, 41, 0.1, 8},
                      TRandomCase{130, 37, 0.45, 9}, TRandomCase{70, 30, 0.0, 10},
                      TRandomCase{70, 30, 1.0, 11}, TRandomCase{97, 50, 0.9, 12}),
    [](const auto &info) {
      const TRandomCase &c = info.param;
      // Gives names such as 31x23Density50. The density has to be in the name, because two cases
      // share the size 70 x 30 and test names must be unique.
      return std::to_string(c.width) + "x" + std::to_string(c.height) + "Density" +
             std::to_string(static_cast<int>(c.density * 100));
    });

// Shapes whose parts join only below where they start (the later union must
// merge areas numbered apart), touch only at a corner, or meet the last
// pixel of a word.
TEST(DmDarkAreasShapes, BranchesThatMeetLowerDownAreOneArea) {
  // In the first shape, three columns count as separate areas until the bottom row joins them. The
  // second and third hold together only through corners. In the last, a blank row keeps the bottom
  // bar apart in the plain view, while growing fills that row and joins the bar to what lies
  // above.
  const std::vector<std::string> shapes[] = {
      {"#...#...#", "#...#...#", "#...#...#", "#########"},
      {"#.#.#.#.#", "#.#.#.#.#", ".#.#.#.#.", "........."},
      {"##......", "..##....", "....##..", "......##"},
      {"#..............................#.#", "#..............................#.#",
       "################################.#", "..................................",
       "#################################."},
  };
  for (const auto &shape : shapes) {
    // Taken from the first line, so all lines of a shape must be equally long; the loop reads that
    // many characters from each.
    const int width = static_cast<int>(shape[0].size());
    const int height = static_cast<int>(shape.size());
    TBitMatrix image(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image.setBit(x, y, shape[y][x] == '#');
    SCOPED_TRACE(shape[0]);
    for (const bool grow : {false, true})
      ExpectSameAsFloodFill(TView{&image, false}, grow);
  }
}

} // namespace
