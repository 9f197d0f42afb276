#include "Datamatrix/Internal/DarkAreas.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace ruvqr::Datamatrix::Internal {

namespace {

// Room for the runs of a busy picture (printed text, texture), so that the
// list rarely grows: growing copies it, and a list that large comes fresh
// from the system each time.
constexpr std::size_t expectedRunsPerRow = 32;

// The root of i's set, halving the path on the way.
int findRoot(int *parent, int i) {
  while (parent[i] != i) {
    const int grand = parent[parent[i]];
    parent[i] = grand;
    i = grand;
  }
  return i;
}

} // namespace

void darkRuns(const std::uint32_t *bits, int width, int height, int rowSize, bool invert,
              std::vector<TRun> &runs) {
  runs.clear();
  if (width <= 0 || height <= 0 || rowSize <= 0)
    return;
  runs.reserve(static_cast<std::size_t>(height) * expectedRunsPerRow);
  const std::uint32_t flip = invert ? 0xFFFFFFFFU : 0U;
  const int tail = width - (rowSize - 1) * 32;
  const std::uint32_t lastMask = tail >= 32 ? 0xFFFFFFFFU : (1U << tail) - 1U;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t *row =
        bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowSize);
    int runStart = -1;
    for (int w = 0; w < rowSize; ++w) {
      std::uint32_t word = row[w] ^ flip;
      if (w == rowSize - 1)
        word &= lastMask;
      // The bits that differ from the state at the word's start: the next
      // change is the lowest of them at or after the current position.
      std::uint32_t changes = runStart < 0 ? word : ~word;
      while (changes != 0U) {
        const int bit = std::countr_zero(changes);
        if (runStart < 0) {
          runStart = w * 32 + bit;
          changes = ~word & (0xFFFFFFFFU << bit);
        } else {
          runs.push_back({y, runStart, w * 32 + bit - 1});
          runStart = -1;
          changes = word & (0xFFFFFFFFU << bit);
        }
      }
    }
    if (runStart >= 0)
      runs.push_back({y, runStart, width - 1});
  }
}

std::vector<std::uint32_t> grownDark(const TView &view) {
  const TBitMatrix &image = *view.image;
  const int width = image.width();
  const int height = image.height();
  const auto rowSize = static_cast<std::size_t>(image.rowSize());
  const std::vector<std::uint32_t> &bits = image.Bits();
  std::vector<std::uint32_t> grown(bits.size());
  if (width <= 0 || height <= 0 || rowSize == 0)
    return grown;
  const std::uint32_t flip = view.invert ? 0xFFFFFFFFU : 0U;
  const int tail = width - (image.rowSize() - 1) * 32;
  const std::uint32_t lastMask = tail >= 32 ? 0xFFFFFFFFU : (1U << tail) - 1U;
  // Each row grown sideways first, then every row joined with its neighbours.
  std::vector<std::uint32_t> wide(bits.size());
  for (int y = 0; y < height; ++y) {
    const std::size_t base = static_cast<std::size_t>(y) * rowSize;
    std::uint32_t left = 0U; // the previous word's top pixel, at bit 0
    std::uint32_t here = (bits[base] ^ flip) & (rowSize == 1 ? lastMask : 0xFFFFFFFFU);
    for (std::size_t w = 0; w < rowSize; ++w) {
      std::uint32_t next = 0U;
      if (w + 1 < rowSize)
        next = (bits[base + w + 1] ^ flip) & (w + 2 == rowSize ? lastMask : 0xFFFFFFFFU);
      std::uint32_t v = here | (here << 1) | left | (here >> 1) | (next << 31);
      if (w + 1 == rowSize)
        v &= lastMask;
      wide[base + w] = v;
      left = here >> 31;
      here = next;
    }
  }
  for (int y = 0; y < height; ++y) {
    const std::size_t base = static_cast<std::size_t>(y) * rowSize;
    const std::uint32_t *above = y > 0 ? &wide[base - rowSize] : nullptr;
    const std::uint32_t *below = y + 1 < height ? &wide[base + rowSize] : nullptr;
    for (std::size_t w = 0; w < rowSize; ++w) {
      std::uint32_t v = wide[base + w];
      if (above != nullptr)
        v |= above[w];
      if (below != nullptr)
        v |= below[w];
      grown[base + w] = v;
    }
  }
  return grown;
}

void darkAreas(const std::vector<TRun> &runs, std::vector<int> &areaOf,
               std::vector<TAreaBox> &boxes) {
  const int count = static_cast<int>(runs.size());
  areaOf.resize(runs.size());
  boxes.clear();
  if (count == 0)
    return;
  const TRun *const run = runs.data();
  // First the union-find parents, a row at a time: a run joins the area of
  // the first run above that touches it; a second area touching it is
  // merged into that one, the smaller index winning.
  int *const parent = areaOf.data();
  int aboveStart = 0;
  int aboveEnd = 0; // runs of the row right above: [aboveStart, aboveEnd)
  int k = 0;
  while (k < count) {
    const int y = run[k].y;
    const int rowStart = k;
    // Runs above that end left of a run end left of the runs after it too.
    int j = aboveStart;
    for (; k < count && run[k].y == y; ++k) {
      const int left = run[k].x0 - 1;
      const int right = run[k].x1 + 1;
      while (j < aboveEnd && run[j].x1 < left)
        ++j;
      int root = k;
      if (j < aboveEnd && run[j].x0 <= right) {
        root = findRoot(parent, j);
        for (int m = j + 1; m < aboveEnd && run[m].x0 <= right; ++m) {
          const int other = findRoot(parent, m);
          if (other < root) {
            parent[root] = other;
            root = other;
          } else if (other > root) {
            parent[other] = root;
          }
        }
      }
      parent[k] = root;
    }
    // The next row has this one right above it, or no row at all.
    aboveStart = k < count && run[k].y == y + 1 ? rowStart : k;
    aboveEnd = k;
  }

  // Every parent comes before its child and an area's root is its first
  // run: in one pass in run order, each parent's entry already holds its
  // area when the child is met.
  boxes.reserve(static_cast<std::size_t>(count) / 8 + 1);
  for (k = 0; k < count; ++k) {
    const TRun &here = run[k];
    const int p = parent[k];
    if (p == k) {
      parent[k] = static_cast<int>(boxes.size());
      boxes.push_back({here.x1 - here.x0 + 1, here.x0, here.y, here.x1, here.y});
      continue;
    }
    const int area = parent[p];
    parent[k] = area;
    TAreaBox &box = boxes[static_cast<std::size_t>(area)];
    box.pixels += here.x1 - here.x0 + 1;
    box.left = std::min(box.left, here.x0);
    box.right = std::max(box.right, here.x1);
    box.bottom = here.y;
  }
}

void gapRuns(const std::vector<TRun> &runs, int width, int height, std::vector<TRun> &gaps) {
  gaps.clear();
  if (width <= 0 || height <= 0)
    return;
  gaps.reserve(runs.size() + static_cast<std::size_t>(height));
  const TRun *run = runs.data();
  const TRun *const end = run + runs.size();
  for (int y = 0; y < height; ++y) {
    int x = 0; // the first pixel not yet covered in row y
    for (; run != end && run->y == y; ++run) {
      if (run->x0 > x)
        gaps.push_back({y, x, run->x0 - 1});
      x = run->x1 + 1;
    }
    if (x < width)
      gaps.push_back({y, x, width - 1});
  }
}

TLabelledAreas labelledAreas(const TView &view, bool grow, const std::vector<TRun> *oppositeRuns) {
  TLabelledAreas areas;
  const TBitMatrix &image = *view.image;
  if (grow) {
    const std::vector<std::uint32_t> grown = grownDark(view);
    darkRuns(grown.data(), image.width(), image.height(), image.rowSize(), false, areas.runs);
  } else if (oppositeRuns != nullptr) {
    gapRuns(*oppositeRuns, image.width(), image.height(), areas.runs);
  } else {
    darkRuns(image.Bits().data(), image.width(), image.height(), image.rowSize(), view.invert,
             areas.runs);
  }
  darkAreas(areas.runs, areas.areaOf, areas.boxes);
  return areas;
}

} // namespace ruvqr::Datamatrix::Internal
