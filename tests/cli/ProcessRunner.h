#pragma once
// Runs a program with arguments, feeds it standard input and collects its
// standard output, standard error and exit status.

#include <string>
#include <vector>

namespace ruvqr::clitest {

struct TProcessResult {
  int ExitCode = -1; // -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

TProcessResult RunProcess(const std::string &program, const std::vector<std::string> &args,
                          const std::string &standardInput = {});

} // namespace ruvqr::clitest
