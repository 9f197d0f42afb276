// ruvqr-scan: decodes barcodes in image files with the RuvWebCamQR engine.

#include "FileScanner.h"
#include "ImageLoader.h"
#include "ParallelRunner.h"
#include "PixelBudget.h"
#include "ResultFormatter.h"
#include "ScanOptions.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <malloc.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef RUVQR_VERSION
#define RUVQR_VERSION "unknown"
#endif

namespace {

constexpr int kExitAllDecoded = 0;
constexpr int kExitSomeNotDecoded = 1;
constexpr int kExitError = 2;

void Write(std::FILE *stream, const std::string &text) {
  if (!text.empty()) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
  }
}

int Run(const std::vector<std::string> &args) {
  using ruvqr::cli::TParsedCommandLine;
  const TParsedCommandLine parsed = ruvqr::cli::ParseCommandLine(args);
  switch (parsed.Action) {
  case TParsedCommandLine::TAction::Help:
    Write(stdout, ruvqr::cli::UsageText());
    return kExitAllDecoded;
  case TParsedCommandLine::TAction::Version:
    Write(stdout, std::string("ruvqr-scan ") + RUVQR_VERSION + "\n");
    return kExitAllDecoded;
  case TParsedCommandLine::TAction::UsageError:
    Write(stderr,
          "ruvqr-scan: " + parsed.Error + "\nTry 'ruvqr-scan --help' for more information.\n");
    return kExitError;
  case TParsedCommandLine::TAction::Scan:
    break;
  }
  const ruvqr::cli::TScanOptions &options = parsed.Options;

  ruvqr::cli::TImageLoader::ConfigureQt();
  // Each image takes a few large buffers (file bytes, decoded pixels, the
  // engine's copies). Serve them from the heap and keep freed memory for the
  // next file instead of mapping fresh pages for every image: in a batch
  // most of the time otherwise goes into page faults.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);

  // Standard input can be read only once; every "-" shares the same bytes.
  std::optional<QByteArray> standardInput;
  std::string standardInputError;
  for (const std::string &file : options.Files) {
    if (file == "-") {
      ruvqr::cli::TStreamBytes read = ruvqr::cli::TImageLoader::ReadStream(STDIN_FILENO, nullptr);
      if (read.Error.empty())
        standardInput = std::move(read.Bytes);
      else
        standardInputError = std::move(read.Error);
      break;
    }
  }

  // Two images of the largest accepted size may be in memory at once.
  ruvqr::cli::TPixelBudget budget(2 * ruvqr::cli::TImageLoader::kDefaultMaxPixels);
  const ruvqr::cli::TFileScanner scanner(options, standardInput ? &*standardInput : nullptr,
                                         &budget);
  std::vector<ruvqr::cli::TFileOutcome> outcomes(options.Files.size());
  int status = kExitAllDecoded;

  const auto work = [&](std::size_t i) {
    if (options.Files[i] == "-" && !standardInputError.empty()) {
      outcomes[i].Status = ruvqr::cli::TFileOutcome::TStatus::Unreadable;
      outcomes[i].Error = standardInputError;
      return;
    }
    outcomes[i] = scanner.Scan(options.Files[i]);
  };
  const auto report = [&](std::size_t i) {
    const ruvqr::cli::TFileOutcome &outcome = outcomes[i];
    const ruvqr::cli::TFileReport lines = ruvqr::cli::FormatOutcome(
        options.Files[i], outcome, options.Output, options.Quiet, options.Gs1Hri);
    Write(stdout, lines.Out);
    Write(stderr, lines.Err);
    switch (outcome.Status) {
    case ruvqr::cli::TFileOutcome::TStatus::Decoded:
      break;
    case ruvqr::cli::TFileOutcome::TStatus::NotFound:
    case ruvqr::cli::TFileOutcome::TStatus::DecodeError:
      status = std::max(status, kExitSomeNotDecoded);
      break;
    case ruvqr::cli::TFileOutcome::TStatus::Unreadable:
      status = kExitError;
      break;
    }
    outcomes[i] = {}; // release the result as soon as it is printed
  };
  ruvqr::cli::TParallelRunner(options.Jobs).Run(options.Files.size(), work, report);
  return status;
}

} // namespace

int main(int argc, char **argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "ruvqr-scan: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "ruvqr-scan: unexpected error\n");
  }
  return kExitError;
}
