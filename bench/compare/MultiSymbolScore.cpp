/*
 * Compares how completely the readers pick up frames that hold several symbols. Each manifest
 * entry of the multi-symbol group is loaded once and read repeatedly by every reader; the first
 * read is scored against the expected texts and all repetitions supply the time. Scores go to a
 * CSV row per frame and reader, and into tallies keyed by kind and reader. Those tallies become a
 * Markdown table and a console listing once all frames are done.
 */
#include "MultiSymbolScore.h"

#include "CorpusPlan.h"
#include "GreyImage.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

namespace ruvqr::bench {

namespace {

// Sorts its own copy, so the caller's order is kept. An even count averages the middle two: {4, 1,
// 3, 2} gives (2 + 3) / 2 = 2.5. An empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Fixed(double v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

} // namespace

// Adds to the tally without resetting it, so one tally can gather many frames. Only texts are
// compared, not formats. With A, A, B expected and A, A, A, C, AAB read, found grows by 2,
// duplicates by 1 and wrong by 1; AAB, all texts joined in manifest order, is not counted at all.
void ScoreMultiFrame(const TManifestEntry &entry, const std::vector<TSymbolRead> &reads,
                     TMultiTally &tally) {
  ++tally.frames;
  tally.expected += static_cast<int>(entry.expected.size());
  std::map<std::string, int> copies;
  std::string joined;
  for (const std::string &text : entry.expected) {
    ++copies[text];
    joined += text;
  }
  std::map<std::string, int> left = copies;
  for (const TSymbolRead &read : reads) {
    // A text whose copies are used up stays in the map with count 0, which is what tells a
    // duplicate from a wrong text.
    const auto it = left.find(read.text);
    if (it != left.end() && it->second > 0) {
      --it->second;
      ++tally.found;
    } else if (it != left.end()) {
      // The size test matters for a frame with no expected texts: joined is then empty, and an
      // empty read must still count as wrong.
      ++tally.duplicates;
    } else if (entry.expected.size() < 2 || read.text != joined) {
      ++tally.wrong;
    }
  }
}

int RunMultiComparison(const std::vector<TManifestEntry> &entries,
                       const std::filesystem::path &folder, const std::filesystem::path &out,
                       const std::string &set, int reps, int dmtxTimeoutMs) {
  std::vector<std::unique_ptr<IFrameReader>> readers;
  readers.push_back(CreateEngineAllReader());
  readers.push_back(CreateZbarReader());
  readers.push_back(CreateDmtxReader(dmtxTimeoutMs, true));

  std::map<std::pair<std::string, std::string>, TMultiTally> tallies; // (kind, reader)
  // Opening an output stream does not create missing folders, so this has to come first.
  std::filesystem::create_directories(out);
  std::ofstream frames(out / (set + "_multi.csv"));
  frames << "set,file,kind,reader,symbols,found,wrong,duplicates,median_ms,texts_read\n";
  int unreadable = 0;
  for (const TManifestEntry &entry : entries) {
    if (entry.group != kMultiGroup)
      continue;
    TFrame frame;
    frame.grey = LoadGrey((folder / entry.file).string());
    if (frame.grey.Empty()) {
      std::fprintf(stderr, "ruvqr_compare: cannot read %s\n", entry.file.c_str());
      ++unreadable;
      continue;
    }
    frame.bitmap = BitmapFromGrey(frame.grey);
    for (const auto &reader : readers) {
      TReadOutput first;
      std::vector<double> times;
      // Runs at least once even if reps is zero or negative, so there is always a first output to
      // score and a time to report.
      for (int rep = 0; rep < std::max(1, reps); ++rep) {
        TReadOutput output = reader->Read(frame);
        times.push_back(output.milliseconds);
        if (rep == 0)
          first = std::move(output);
      }
      // A fresh tally holds this frame's figures for the CSV row; the shared ones below keep
      // growing.
      TMultiTally one;
      ScoreMultiFrame(entry, first.symbols, one);
      // Each frame counts towards its own kind and towards the total row.
      for (const std::string &kind : {entry.level, std::string("all")}) {
        TMultiTally &tally = tallies[{kind, reader->Name()}];
        ScoreMultiFrame(entry, first.symbols, tally);
        // Stores one median per frame, so the table shows a median of per-frame medians and a
        // single slow repetition has little weight.
        tally.milliseconds.push_back(Median(times));
      }
      // Several texts share one quoted CSV field, separated by a bar: A and B become "A|B".
      std::string texts;
      for (const TSymbolRead &read : first.symbols)
        texts += (texts.empty() ? "" : "|") + EscapeText(read.text);
      frames << set << ',' << entry.file << ',' << entry.level << ',' << reader->Name() << ','
             << one.expected << ',' << one.found << ',' << one.wrong << ',' << one.duplicates
             << ',' << Fixed(Median(times), 3) << ",\"" << texts << "\"\n";
    }
  }

  std::vector<std::string> kinds = MultiKinds();
  kinds.push_back("all");
  std::ofstream table(out / (set + "_multi.md"));
  table << "Symbols found / symbols in the frames, [wrong texts, duplicates], median processor "
           "time per frame in ms.\n\n| kind | frames |";
  for (const auto &reader : readers)
    table << ' ' << reader->Name() << " |";
  table << "\n|---|---|";
  for (std::size_t i = 0; i < readers.size(); ++i)
    table << "---|";
  table << '\n';
  std::printf("%-8s %6s  %-12s %9s %6s %6s %9s\n", "kind", "frames", "reader", "found", "wrong",
              "dupl", "med ms");
  for (const std::string &kind : kinds) {
    // Uses find so that a kind without frames is skipped and gains no empty tally. The first
    // reader can stand for all of them, since every reader runs on every loaded frame.
    const auto firstReader = tallies.find({kind, readers.front()->Name()});
    if (firstReader == tallies.end())
      continue;
    table << "| " << kind << " | " << firstReader->second.frames << " |";
    for (const auto &reader : readers) {
      const TMultiTally &t = tallies[{kind, reader->Name()}];
      table << ' ' << t.found << '/' << t.expected << " [" << t.wrong << ", " << t.duplicates
            << "], " << Fixed(Median(t.milliseconds), 2) << " |";
      const std::string found = std::to_string(t.found) + "/" + std::to_string(t.expected);
      std::printf("%-8s %6d  %-12s %9s %6d %6d %9s\n", kind.c_str(), t.frames,
                  reader->Name().c_str(), found.c_str(), t.wrong, t.duplicates,
                  Fixed(Median(t.milliseconds), 3).c_str());
    }
    table << '\n';
  }
  // Only unreadable images make the result 1, and the reports are still written for the rest; poor
  // scores do not affect it.
  return unreadable > 0 ? 1 : 0;
}

} // namespace ruvqr::bench
