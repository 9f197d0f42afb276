/*
 * Stores a symbol's modules as one byte each, row after row, beside a height for each row. Get and
 * Set share the index y * width + x but differ outside the grid, where Get reads light and Set
 * throws. RowAt uses the heights to turn a vertical position into a row.
 */
#include "ModuleGrid.h"

#include <algorithm>
#include <stdexcept>

namespace ruvqr::testsupport {

TModuleGrid::TModuleGrid(int width, int rows) {
  if (width < 0 || rows < 0)
    throw std::invalid_argument("TModuleGrid: negative size");
  FWidth = width;
  FRows = rows;
  FModules.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows), 0);
  FRowHeights.assign(static_cast<std::size_t>(rows), 1.0f);
}

TModuleGrid TModuleGrid::FromStrings(const std::vector<std::string> &rows) {
  std::size_t width = 0;
  for (const auto &r : rows)
    width = std::max(width, r.size());
  // The constructor fills the grid with light modules, which is what pads the shorter rows.
  TModuleGrid grid(static_cast<int>(width), static_cast<int>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
      grid.Set(static_cast<int>(x), static_cast<int>(y),
               c == '#' || c == 'X' || c == 'x' || c == '1');
    }
  return grid;
}

bool TModuleGrid::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FRows)
    return false;
  return FModules[static_cast<std::size_t>(y) * FWidth + x] != 0;
}

void TModuleGrid::Set(int x, int y, bool dark) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FRows)
    throw std::out_of_range("TModuleGrid::Set outside the grid");
  FModules[static_cast<std::size_t>(y) * FWidth + x] = dark ? 1 : 0;
}

void TModuleGrid::SetRowHeight(int y, float height) {
  if (!(height > 0.0f))
    throw std::invalid_argument("TModuleGrid: row height must be positive");
  // at() throws for a row outside the grid; a negative y becomes a huge index and is caught too.
  FRowHeights.at(static_cast<std::size_t>(y)) = height;
}

float TModuleGrid::TotalHeight() const {
  float sum = 0.0f;
  for (const float h : FRowHeights)
    sum += h;
  return sum;
}

int TModuleGrid::RowAt(float v) const {
  if (v < 0.0f)
    return -1;
  float top = 0.0f;
  for (int y = 0; y < FRows; ++y) {
    top += FRowHeights[static_cast<std::size_t>(y)];
    // A row owns its top edge but not its bottom one: with heights 2 and 3, v = 1.9 gives row 0, v
    // = 2 row 1 and v = 5 gives -1.
    if (v < top)
      return y;
  }
  return -1;
}

int TModuleGrid::DarkCount() const {
  // Counting the value 1 works because Set stores just 0 or 1.
  return static_cast<int>(std::count(FModules.begin(), FModules.end(), 1));
}

std::string TModuleGrid::ToString() const {
  std::string s;
  s.reserve(static_cast<std::size_t>(FWidth + 1) * FRows);
  for (int y = 0; y < FRows; ++y) {
    for (int x = 0; x < FWidth; ++x)
      s += Get(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

} // namespace ruvqr::testsupport
