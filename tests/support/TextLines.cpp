/*
 * Cuts a string into lines with std::getline at each '\n', leaving any '\r' in place.
 */
#include "TextLines.h"

#include <sstream>

namespace ruvqr::testsupport {

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

} // namespace ruvqr::testsupport
