#pragma once
// Splitting program output into lines.

#include <string>
#include <vector>

namespace ruvqr::testsupport {

// The lines of `text` without their line ends; a last line without an end
// counts, an empty text has none.
std::vector<std::string> Lines(const std::string &text);

} // namespace ruvqr::testsupport
