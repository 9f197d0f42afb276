// ruvqr_make_corpus: writes the synthetic frame corpus and its manifest.
//
//   ruvqr_make_corpus --out build/default/corpus [--frames 30] [--symbol-free 72] [--multi 6]
//                     [-j 2] [--groups CODE_39,NONE] [--levels narrow,none]
//
// The same options give the same files, byte for byte.

#include "CorpusPlan.h"

#include <QGuiApplication>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ruvqr::bench;

// Returns 2 so that main can tell a bad command line from a failed run, which returns 1.
int Usage() {
  std::fprintf(stderr, "usage: ruvqr_make_corpus --out DIR [--frames N] [--symbol-free N] [--multi N]\n"
                       "         [-j N] [--groups GROUP,...] [--levels LEVEL,...]\n"
                       "  --groups, --levels: only the frames of these groups and levels (the\n"
                       "  symbol-free frames are group NONE, level none)\n");
  return 2;
}

} // namespace

// Parses the options, plans the whole corpus, drops the frames not asked for, then renders the
// rest on several threads and writes the manifest last.
int main(int argc, char **argv) {
  std::string out;
  TCorpusOptions options;
  int jobs = 1;
  std::set<std::string> groups; // empty: all
  std::set<std::string> levels; // empty: all
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last without its value matches no branch and ends in Usage.
    const bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue)
      out = argv[++i];
    else if (arg == "--frames" && hasValue)
      options.framesPerCell = std::atoi(argv[++i]);
    else if (arg == "--symbol-free" && hasValue)
      options.symbolFreeFrames = std::atoi(argv[++i]);
    else if (arg == "--multi" && hasValue)
      options.multiFramesPerKind = std::atoi(argv[++i]);
    else if (arg == "--groups" && hasValue) {
      std::stringstream list(argv[++i]);
      for (std::string group; std::getline(list, group, ',');)
        if (!group.empty())
          groups.insert(group);
    } else if (arg == "--levels" && hasValue) {
      std::stringstream list(argv[++i]);
      for (std::string level; std::getline(list, level, ',');)
        if (!level.empty())
          levels.insert(level);
    } else if (arg == "-j" && hasValue)
      jobs = std::max(1, std::atoi(argv[++i]));
    else
      return Usage();
  }
  // atoi turns text that is no number into 0, which is refused for the frames per cell but
  // accepted as "none" for the other two counts.
  if (out.empty() || options.framesPerCell < 1 || options.symbolFreeFrames < 0 ||
      options.multiFramesPerKind < 0)
    return Usage();

  // Text is painted without a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Must be constructed before the workers start, because BuildFrame paints through QPainter. The
  // 0 passed to setenv keeps a platform the caller has already chosen.
  QGuiApplication app(argc, argv);

  // Filtering happens after planning, so a frame keeps its index, and with it its content, in a
  // partial run. Both filters must match: groups CODE_39,NONE with levels narrow,none leave
  // CODE_39/narrow and NONE/none.
  std::vector<TFramePlan> plans = PlanCorpus(options);
  if (!groups.empty())
    std::erase_if(plans, [&](const TFramePlan &plan) { return !groups.contains(plan.group); });
  if (!levels.empty())
    std::erase_if(plans, [&](const TFramePlan &plan) { return !levels.contains(plan.level); });
  // One slot per plan, sized up front: each worker fills only the slots it has claimed, so no lock
  // is needed and the manifest follows plan order whatever the thread timing.
  std::vector<TManifestEntry> entries(plans.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex reportMutex;
  auto work = [&] {
    // The atomic increment hands every index to exactly one worker. A failure elsewhere stops the
    // loop before the next frame, not in the middle of one.
    for (std::size_t i = next++; i < plans.size() && !failed; i = next++) {
      try {
        TBuiltFrame frame = BuildFrame(plans[i]);
        const std::filesystem::path path = std::filesystem::path(out) / frame.entry.file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(frame.fileBytes.data()),
                   static_cast<std::streamsize>(frame.fileBytes.size()));
        // Closing first flushes the buffer, so the check below also catches errors that appear
        // only at the final write, such as a full disk.
        file.close();
        if (!file)
          throw std::runtime_error("cannot write " + path.string());
        entries[i] = std::move(frame.entry);
      } catch (const std::exception &e) {
        const std::lock_guard lock(reportMutex);
        std::fprintf(stderr, "ruvqr_make_corpus: %s/%s/%d: %s\n", plans[i].group.c_str(),
                     plans[i].level.c_str(), plans[i].index, e.what());
        failed = true;
      }
    }
  };
  std::vector<std::thread> threads;
  // Counting starts at 1 because the main thread runs work() too: -j 2 starts one extra thread.
  for (int t = 1; t < jobs; ++t)
    threads.emplace_back(work);
  work();
  for (std::thread &t : threads)
    t.join();
  // After a failure no manifest is written, though frames finished earlier stay on disk.
  if (failed)
    return 1;
  try {
    WriteManifest(entries, (std::filesystem::path(out) / "manifest.tsv").string());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "ruvqr_make_corpus: %s\n", e.what());
    return 1;
  }
  std::printf("%zu frames in %s\n", entries.size(), out.c_str());
  return 0;
}
