#pragma once
// Runs a helper program and collects what it writes to standard output, with
// a time limit: a helper that hangs is killed, one that crashes only loses its
// own output. Standard input is /dev/null; standard error is inherited.

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace ruvqr::capture {

struct TChildResult {
  bool Finished = false; // exited by itself (any status) before the limit
  int ExitStatus = -1;   // its exit status; -1 when it was killed or died of a signal
  std::string Output;    // its standard output (also when it did not finish)
  std::string Error;     // why it could not be run or did not finish; empty otherwise
};

// Runs `program` with `arguments` (no shell: the words are passed as they
// are), in this process's environment with `environment` ("NAME=value"
// entries) put over it. Gives up and kills the helper after `limit`, or as soon as `cancel`
// becomes true (checked every few milliseconds).
TChildResult RunChild(const std::string &program, const std::vector<std::string> &arguments,
                      std::chrono::milliseconds limit, const std::atomic<bool> *cancel = nullptr,
                      const std::vector<std::string> &environment = {});

} // namespace ruvqr::capture
