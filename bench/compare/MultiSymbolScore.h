#pragma once
// The several-symbol frames (group MULTI) scored symbol by symbol: every
// reader is asked for all it finds (the engine through ScanAll, ZBar as
// always, libdmtx for every region within its timeout), and each frame's
// reads are matched against the texts its manifest lists, once per symbol.

#include "FrameReaders.h"
#include "Manifest.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ruvqr::bench {

struct TMultiTally {
  int frames = 0;
  int expected = 0;   // symbols in the frames
  int found = 0;      // symbols read with their text
  int wrong = 0;      // reads of a text the frame does not hold
  int duplicates = 0; // reads of a symbol beyond the number of its copies
  std::vector<double> milliseconds; // per frame, median over the repetitions
};

// Adds one frame's reads. The joined text of a structured-append set (the
// listed texts one after the other) is neither right nor wrong: it is the
// set's message, read besides its parts.
void ScoreMultiFrame(const TManifestEntry &entry, const std::vector<TSymbolRead> &reads,
                     TMultiTally &tally);

// Runs engine-all, zbar and dmtx (every region, `dmtxTimeoutMs` per frame)
// on the MULTI entries, writes <set>_multi.csv (per frame) and
// <set>_multi.md (per kind) into `out` and prints the table. Returns the
// process's exit status.
int RunMultiComparison(const std::vector<TManifestEntry> &entries,
                       const std::filesystem::path &folder, const std::filesystem::path &out,
                       const std::string &set, int reps, int dmtxTimeoutMs);

} // namespace ruvqr::bench
