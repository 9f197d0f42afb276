// ruvqr_compare: the engine against ZBar and libdmtx on the same frames.
//
//   ruvqr_compare --manifest build/default/corpus/manifest.tsv --set synthetic --out results
//   ruvqr_compare --manifest ../shared/corpus/real/MANIFEST.tsv --set real --out results
//
// Each frame is read from its file once and held as grey levels; every reader
// then decodes exactly those pixels, the readers taking turns (their order
// rotates from frame to frame and repetition to repetition). The outcome of
// a frame is judged on the first repetition; its time is the median of the
// repetitions, in processor time of the reading thread (wall time, which
// other programs on a shared machine inflate, goes to the frames file too). Writes <set>_cells.csv
// (per group x level x frame size x reader), <set>_frames.csv (every frame and reader) and, when
// the corpus has symbol-free frames, <set>_crop.csv (the window's centre square of those).

#include "FrameReaders.h"
#include "MultiSymbolScore.h"
#include "GreyImage.h"
#include "Manifest.h"
#include "ScanSquare.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace ruvqr;
using namespace ruvqr::bench;

// The command line's settings; the initial values apply to options that are not given. The parser
// keeps reps, dmtxTimeoutMs and jobs at 1 or more, and later code relies on it: with no repetition
// there would be no time to take a minimum of.
struct TOptions {
  std::string manifest;
  std::string set = "corpus";
  std::string out = ".";
  int reps = 3;
  int dmtxTimeoutMs = 1000;
  std::vector<std::string> readers{"engine", "engine-tryharder", "zbar", "dmtx"};
  std::set<std::string> groups; // empty: all
  int maxFrames = 0;            // 0: all
  int jobs = 1;                 // worker threads
  bool strict = true;           // synthetic frames: any other text is a wrong text
  bool multi = false;           // the several-symbol frames, symbol by symbol
};

// Empty pieces are dropped, so "zbar,,dmtx," gives just zbar and dmtx, and an empty string gives
// an empty list.
std::vector<std::string> SplitCommas(const std::string &s) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ','))
    if (!part.empty())
      parts.push_back(part);
  return parts;
}

// Returns the exit status for a wrong command line, so that main can leave with "return Usage()".
int Usage() {
  std::fprintf(stderr,
               "usage: ruvqr_compare --manifest FILE [--set NAME] [--out DIR] [--reps N]\n"
               "         [--readers engine,engine-tryharder,zbar,dmtx] [--dmtx-timeout MS]\n"
               "         [--groups QR_CODE,...] [--max-frames N] [--photos] [-j N] [--multi]\n"
               "  --photos: a photo may show symbols the manifest does not list, so a\n"
               "            text other than the expected ones is wrong only when no\n"
               "            expected text was read\n"
               "  -j N: N worker threads share the frames out (times are processor\n"
               "        time of each thread)\n"
               "  --multi: only the several-symbol frames (group MULTI), symbol by symbol:\n"
               "           engine-all (ScanAll), zbar, dmtx (every region within its\n"
               "           timeout); found / wrong / duplicates per kind of scene\n");
  return 2;
}

// How one reader did on one frame, as Judge decides it. Quiet and FalsePositive belong to frames
// of group NONE, which hold no symbol; Unjudged means that something was read but the manifest
// gives no text to compare it with.
enum class TOutcome {
  Correct,
  CorrectAndWrong,
  Wrong,
  Missed,
  Partial, // EAN/UPC digits read, their add-on not
  Unjudged,
  Quiet,
  FalsePositive
};

// The names go into the outcome column of the frames file, so whatever reads that file depends on
// them. The switch has no default, which lets the compiler warn when a new outcome has no name
// here.
const char *OutcomeName(TOutcome o) {
  switch (o) {
  case TOutcome::Correct:
    return "correct";
  case TOutcome::CorrectAndWrong:
    return "correct+wrong";
  case TOutcome::Wrong:
    return "wrong";
  case TOutcome::Missed:
    return "missed";
  case TOutcome::Partial:
    return "partial";
  case TOutcome::Unjudged:
    return "read-unjudged";
  case TOutcome::Quiet:
    return "quiet";
  case TOutcome::FalsePositive:
    return "false-positive";
  }
  return "?";
}

// The 12-digit UPC-A number of an 8-digit UPC-E number; empty for other texts.
std::string ExpandUpcE(const std::string &e) {
  // The digits are a number system digit, six compressed digits and a check digit; the first and
  // last are carried over unchanged and the check digit is not verified.
  if (e.size() != 8 || e.find_first_not_of("0123456789") != std::string::npos)
    return {};
  const std::string x = e.substr(1, 6);
  std::string body;
  // The last of the six digits tells where the zeros were taken out, and each case rebuilds ten
  // digits. "04252614" has the six digits 425261 ending in 1, so the body is 42 + 1 + 0000 + 526
  // and the result "042100005264". "01234565" ends its six in 6, so the default case gives 12345 +
  // 0000 + 6 and "012345000065".
  switch (x[5]) {
  case '0':
  case '1':
  case '2':
    body = x.substr(0, 2) + x[5] + "0000" + x.substr(2, 3);
    break;
  case '3':
    body = x.substr(0, 3) + "00000" + x.substr(3, 2);
    break;
  case '4':
    body = x.substr(0, 4) + "00000" + x[4];
    break;
  default:
    body = x.substr(0, 5) + "0000" + x[5];
  }
  return e[0] + body + e[7];
}

// Texts that are correct reads: the expected ones, and the same numbers in
// the other form readers give them (UPC-E written out as UPC-A, UPC-A as an
// EAN-13 with a leading 0).
std::vector<std::string> AcceptedTexts(const TManifestEntry &entry) {
  // The expected texts stay in front and the other forms are added behind them. The loop runs over
  // entry.expected and not over the copy, because push_back may move the copy's elements while
  // they are being visited.
  std::vector<std::string> accepted = entry.expected;
  for (const std::string &e : entry.expected) {
    if (entry.format == "UPC_E" && !ExpandUpcE(e).empty())
      accepted.push_back(ExpandUpcE(e));
    if (entry.format == "UPC_A" && e.size() == 12)
      accepted.push_back("0" + e);
  }
  return accepted;
}

// Compares everything a reader returned for one frame with the manifest. The order of the early
// returns matters: a symbol-free frame is settled first, since an empty result is right there and
// a miss anywhere else, and a frame without expected texts can be left unjudged only once
// something was read.
TOutcome Judge(const TManifestEntry &entry, const std::vector<TSymbolRead> &symbols, bool strict) {
  if (entry.group == "NONE")
    return symbols.empty() ? TOutcome::Quiet : TOutcome::FalsePositive;
  if (symbols.empty())
    return TOutcome::Missed;
  if (entry.expected.empty())
    return TOutcome::Unjudged;
  const std::vector<std::string> accepted = AcceptedTexts(entry);
  bool correct = false;
  bool partial = false;
  bool other = false;
  for (const TSymbolRead &s : symbols) {
    const bool match = std::find(accepted.begin(), accepted.end(), s.text) != accepted.end();
    // The main digits of a symbol with an add-on, without the add-on.
    const bool prefix = entry.group == "EAN_UPC_ADDON" && !match &&
                        std::any_of(accepted.begin(), accepted.end(), [&](const std::string &a) {
                          // At least 8 characters, the length of the shortest main symbols (EAN-8
                          // and UPC-E), so that a short fragment of the number does not count as a
                          // partial read. A read of "9780201379624" is partial when an accepted
                          // text begins with those 13 digits and continues with the add-on.
                          return s.text.size() >= 8 && a.rfind(s.text, 0) == 0;
                        });
    correct = correct || match;
    partial = partial || prefix;
    other = other || (!match && !prefix);
  }
  // One right text is enough for a correct frame; other texts beside it count only in strict mode.
  // Without a right text, one foreign text makes the frame wrong even if a partial read came with
  // it.
  if (correct)
    return other && strict ? TOutcome::CorrectAndWrong : TOutcome::Correct;
  if (other)
    return TOutcome::Wrong;
  // Here at least one symbol was read and each of them was a match or a prefix or foreign; the
  // first and last are ruled out above, so only prefixes are left.
  return TOutcome::Partial;
}

// Takes the vector by value because it sorts it, and callers still need their own order. An even
// count averages the middle two: 4, 1, 3, 2 gives 2.5. An empty list gives NaN, which Number turns
// into an empty cell.
double Median(std::vector<double> v) {
  if (v.empty())
    return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Nearest-rank percentile.
double Percentile(std::vector<double> v, double p) {
  if (v.empty())
    return NAN;
  std::sort(v.begin(), v.end());
  // The result is one of the measured values, with no interpolation. For p = 95 and 30 values the
  // rank is ceil(28.5) = 29, so v[28] is returned; with 10 values it is ceil(9.5) = 10, the
  // largest. The clamp keeps the rank within 1 to the size, so p = 0 gives the smallest value
  // instead of an index below zero.
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
  return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

// Sizes other than the two listed share one name, and so one cell in the tables. The strings are
// part of the cell keys and must match the size lists used in main when the tables are printed.
std::string SizeName(int w, int h) {
  if (w == 640 && h == 480)
    return "640x480";
  if (w == 1920 && h == 1080)
    return "1920x1080";
  return "other";
}

// One reader's result on one frame, which is also one row of the frames file. The entry pointer
// refers to an element of the entries vector in main, so that vector must outlive the records and
// must not grow after the frames are selected.
struct TFrameRecord {
  const TManifestEntry *entry = nullptr;
  std::string size;
  std::string reader;
  TOutcome outcome = TOutcome::Missed;
  std::vector<TSymbolRead> symbols;
  double medianMs = 0;
  double minMs = 0;
  double wallMedianMs = 0;
  bool unstable = false; // a later repetition read something else
  bool error = false;
  std::string stage; // QR frames the engine missed: where the QR reader lost it
};

// Sums over the records that share a group, level, size and reader. Missed, partial and quiet
// frames have no counter of their own and show only in the frame count.
struct TCell {
  int frames = 0;
  int correct = 0;
  int wrong = 0;
  int falsePositives = 0;
  int unjudged = 0;
  int errors = 0;
  std::vector<double> times;
  // For the engine's cells: per peer, the engine's and the peer's times on
  // the frames both ran, so that a speed ratio compares the same frames.
  std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> paired;
};

using TCellKey =
    std::tuple<std::string, std::string, std::string, std::string>; // group, level, size, reader

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b".
std::string Csv(std::string s) {
  if (s.find_first_of(",\"\n\r") == std::string::npos)
    return s;
  std::string quoted = "\"";
  for (const char c : s)
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// NaN stands for "no value" throughout this program, for example a ratio against a peer that was
// not run, and becomes an empty cell instead of the text nan.
std::string Number(double v, int decimals = 3) {
  if (std::isnan(v))
    return "";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// Gives the names that occur, first in the preferred order and then the remaining ones
// alphabetically, as the set holds them. A group or level unknown to the preferred list therefore
// still gets its rows, at the end.
std::vector<std::string> Ordered(const std::set<std::string> &present,
                                 const std::vector<std::string> &preferred) {
  std::vector<std::string> out;
  for (const std::string &p : preferred)
    if (present.count(p))
      out.push_back(p);
  for (const std::string &p : present)
    if (std::find(out.begin(), out.end(), p) == out.end())
      out.push_back(p);
  return out;
}

} // namespace

int main(int argc, char **argv) {
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but stands last matches no branch below and so ends in Usage.
    const bool hasValue = i + 1 < argc;
    if (arg == "--manifest" && hasValue)
      o.manifest = argv[++i];
    else if (arg == "--set" && hasValue)
      o.set = argv[++i];
    else if (arg == "--out" && hasValue)
      o.out = argv[++i];
    else if (arg == "--reps" && hasValue)
      o.reps = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--dmtx-timeout" && hasValue)
      o.dmtxTimeoutMs = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--readers" && hasValue)
      o.readers = SplitCommas(argv[++i]);
    else if (arg == "--groups" && hasValue) {
      const std::vector<std::string> groups = SplitCommas(argv[++i]);
      // Repeated --groups options add up, whereas a second --readers replaces the first list.
      o.groups.insert(groups.begin(), groups.end());
    } else if (arg == "--max-frames" && hasValue)
      o.maxFrames = std::atoi(argv[++i]);
    else if (arg == "--photos")
      o.strict = false;
    else if (arg == "--multi")
      o.multi = true;
    else if (arg == "-j" && hasValue)
      o.jobs = std::max(1, std::atoi(argv[++i]));
    else
      return Usage();
  }
  // The manifest is the one option without a usable default.
  if (o.manifest.empty())
    return Usage();

  std::vector<TManifestEntry> entries;
  try {
    entries = ReadManifest(o.manifest);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "ruvqr_compare: %s\n", e.what());
    return 2;
  }
  // File names in the manifest are taken relative to the manifest's own folder, not to the working
  // directory.
  const std::filesystem::path folder = std::filesystem::path(o.manifest).parent_path();
  // The several-symbol comparison is a separate run with its own readers and output; it leaves
  // here, so the options for readers, groups, frame limit, photos and threads have no effect on
  // it.
  if (o.multi)
    return RunMultiComparison(entries, folder, o.out, o.set, o.reps, o.dmtxTimeoutMs);

  // One set of readers per worker thread (ZBar's scanner keeps state); the
  // first set also names the readers in the tables.
  auto makeReaders = [&o]() {
    std::vector<std::unique_ptr<IFrameReader>> set;
    for (const std::string &name : o.readers) {
      if (name == "engine")
        set.push_back(CreateEngineReader(true));
      else if (name == "engine-tryharder")
        set.push_back(CreateEngineReader(false));
      else if (name == "zbar")
        set.push_back(CreateZbarReader());
      else if (name == "dmtx")
        set.push_back(CreateDmtxReader(o.dmtxTimeoutMs));
    }
    return set;
  };
  for (const std::string &name : o.readers)
    if (name != "engine" && name != "engine-tryharder" && name != "zbar" && name != "dmtx")
      return Usage();
  const std::vector<std::unique_ptr<IFrameReader>> readers = makeReaders();

  std::vector<const TManifestEntry *> selected;
  for (const TManifestEntry &entry : entries) {
    // Symbol-free frames stay in even when --groups does not name them, so that false positives
    // are measured in a restricted run too.
    if (!o.groups.empty() && !o.groups.count(entry.group) && entry.group != "NONE")
      continue;
    // The limit counts selected frames in manifest order, the symbol-free ones included; zero or a
    // negative number means no limit.
    if (o.maxFrames > 0 && static_cast<int>(selected.size()) >= o.maxFrames)
      break;
    selected.push_back(&entry);
  }

  // What one frame gave: a record per reader, and for a symbol-free frame the
  // window's centre-square scan.
  struct TFrameWork {
    std::vector<TFrameRecord> records;
    bool unreadable = false;
    // Stays empty unless the centre square was scanned; the merge below uses that to tell whether
    // cropMs and cropFound mean anything.
    std::string cropKey;
    double cropMs = 0;
    bool cropFound = false;
  };
  // Sized before the threads start and not resized afterwards: each worker writes just the element
  // of the frame it drew, so the results need no lock.
  std::vector<TFrameWork> work(selected.size());
  // Reads, times and judges one frame with one thread's readers. It writes to nothing shared but
  // its own result element; the index only sets the order in which the readers take turns.
  auto processFrame = [&o, &folder](const TManifestEntry &entry, std::size_t index,
                                    std::vector<std::unique_ptr<IFrameReader>> &set,
                                    TFrameWork &result) {
    TFrame frame;
    frame.grey = LoadGrey((folder / entry.file).string());
    // Only marked here; the main thread reports and counts the unreadable files after the workers
    // have ended, so the messages come in manifest order.
    if (frame.grey.Empty()) {
      result.unreadable = true;
      return;
    }
    frame.bitmap = BitmapFromGrey(frame.grey);
    const std::string size = SizeName(frame.grey.width, frame.grey.height);

    // Indexes of the readers that take part for this group. The vectors below keep a slot for each
    // reader of the set, so r can index them directly, and the slots of the others stay empty.
    std::vector<std::size_t> active;
    for (std::size_t r = 0; r < set.size(); ++r)
      if (set[r]->Runs(entry.group))
        active.push_back(r);
    std::vector<std::vector<double>> times(set.size());
    std::vector<std::vector<double>> wallTimes(set.size());
    std::vector<TReadOutput> first(set.size());
    std::vector<bool> unstable(set.size(), false);
    for (int rep = 0; rep < o.reps; ++rep) {
      for (std::size_t k = 0; k < active.size(); ++k) {
        // Shifts the starting reader by one for each frame and each repetition. With three active
        // readers, frame 1 runs them as 1, 2, 0 in the first repetition and as 2, 0, 1 in the
        // second, so the effect of going first, such as cold caches, is spread over them. The
        // index is the frame's place in the selection, so the order does not depend on the number
        // of threads.
        const std::size_t r = active[(k + index + static_cast<std::size_t>(rep)) % active.size()];
        TReadOutput out = set[r]->Read(frame);
        times[r].push_back(out.milliseconds);
        wallTimes[r].push_back(out.wallMilliseconds);
        // The first output is kept for judging; its times were copied above, before the move.
        if (rep == 0) {
          first[r] = std::move(out);
        } else {
          // The sizes must be compared first, because this form of std::equal reads as many
          // elements from the second list as the first one has. Texts are compared in their order,
          // so the same texts in another order also count as unstable; formats are not compared.
          const bool same =
              out.symbols.size() == first[r].symbols.size() &&
              std::equal(out.symbols.begin(), out.symbols.end(), first[r].symbols.begin(),
                         [](const auto &a, const auto &b) { return a.text == b.text; });
          unstable[r] = unstable[r] || !same;
        }
      }
    }
    for (const std::size_t r : active) {
      TFrameRecord rec;
      rec.entry = &entry;
      rec.size = size;
      rec.reader = set[r]->Name();
      rec.outcome = Judge(entry, first[r].symbols, o.strict);
      rec.symbols = first[r].symbols;
      rec.medianMs = Median(times[r]);
      // Dereferencing is valid because reps is at least 1, so each active reader has at least one
      // time.
      rec.minMs = *std::min_element(times[r].begin(), times[r].end());
      rec.wallMedianMs = Median(wallTimes[r]);
      rec.unstable = unstable[r];
      rec.error = first[r].error;
      // The test at position 0 means "begins with engine" and covers both engine variants. QrStage
      // runs after the repetitions, so its work is not part of the recorded times. Any outcome but
      // Correct gets a stage, a frame with a right and a wrong text included.
      if (entry.group == "QR_CODE" && rec.reader.rfind("engine", 0) == 0 &&
          rec.outcome != TOutcome::Correct)
        rec.stage = QrStage(frame);
      result.records.push_back(std::move(rec));
    }

    // The window scans only the centre square; with nothing in it, every
    // reader runs to the end.
    if (entry.group == "NONE") {
      // Used just for the name of the crop size; the pixels come from CropCentreSquare.
      const TScanSquare square = CentreSquare(frame.grey.width, frame.grey.height);
      TBitmap crop = CropCentreSquare(frame.bitmap);
      std::vector<double> t;
      for (int rep = 0; rep < o.reps; ++rep) {
        double ms = 0;
        // The scan must stand on the left of the "or": the other way round, a result in one
        // repetition would skip the scans of the later ones and their times would be recorded as
        // 0.
        result.cropFound = ScanLikeWindow(crop, ms) || result.cropFound;
        t.push_back(ms);
      }
      result.cropKey = std::to_string(square.side) + "x" + std::to_string(square.side);
      result.cropMs = Median(t);
    }
  };

  // Frames are shared out between worker threads, each with its own readers;
  // times are each thread's own processor time.
  std::atomic<std::size_t> next{0};
  std::atomic<int> done{0};
  // Takes its readers by value, so the thread that runs it owns them and no reader is shared. The
  // rest is captured by reference and must live until the threads are joined.
  auto worker = [&](std::vector<std::unique_ptr<IFrameReader>> set) {
    for (std::size_t i = next++; i < selected.size(); i = next++) {
      processFrame(*selected[i], i, set, work[i]);
      if (++done % 50 == 0)
        std::fprintf(stderr, "ruvqr_compare: %d frames\n", done.load());
    }
  };
  std::vector<std::thread> threads;
  // Starts at 1 because the main thread works as well: -j 4 starts three threads, and -j 1 starts
  // none.
  for (int t = 1; t < o.jobs; ++t)
    threads.emplace_back(worker, makeReaders());
  worker(makeReaders());
  // The join must come before work is read: it makes the other threads' results visible here and
  // ends their use of the captured variables.
  for (std::thread &t : threads)
    t.join();

  // The results are gathered in the order of the selection, not in the order the threads finished,
  // so the rows of the frames file come in the same order whatever -j is.
  std::vector<TFrameRecord> records;
  std::map<std::string, std::vector<double>> cropTimes; // crop size -> per-frame medians
  std::map<std::string, int> cropReads;
  int frameNumber = 0;
  int unreadable = 0;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    TFrameWork &w = work[i];
    if (w.unreadable) {
      std::fprintf(stderr, "ruvqr_compare: cannot read %s\n", selected[i]->file.c_str());
      ++unreadable;
      continue;
    }
    ++frameNumber;
    for (TFrameRecord &rec : w.records)
      records.push_back(std::move(rec));
    if (!w.cropKey.empty()) {
      cropTimes[w.cropKey].push_back(w.cropMs);
      cropReads[w.cropKey] += w.cropFound ? 1 : 0;
    }
  }

  // Cells: each group x level, each group over all levels and every group
  // together, each per frame size and over all sizes.
  std::map<TCellKey, TCell> cells;
  std::set<std::string> groups;
  std::set<std::string> levels;
  for (const TFrameRecord &rec : records) {
    groups.insert(rec.entry->group);
    levels.insert(rec.entry->level);
    // One record counts in several cells at once. A zbar read of a hard QR_CODE frame of 640x480
    // goes into QR_CODE/hard, QR_CODE/all and ALL/all, each under 640x480 and under "all", and
    // then into the two SYMBOLS cells: eight in total. A NONE frame goes into the six from this
    // list.
    std::vector<TCellKey> keys{{rec.entry->group, rec.entry->level, rec.size, rec.reader},
                               {rec.entry->group, rec.entry->level, "all", rec.reader},
                               {rec.entry->group, "all", rec.size, rec.reader},
                               {rec.entry->group, "all", "all", rec.reader},
                               {"ALL", "all", rec.size, rec.reader},
                               {"ALL", "all", "all", rec.reader}};
    // Every frame that holds a symbol, whatever its format.
    if (rec.entry->group != "NONE") {
      keys.push_back({"SYMBOLS", "all", rec.size, rec.reader});
      keys.push_back({"SYMBOLS", "all", "all", rec.reader});
    }
    // The peers' times on this frame (its records are next to each other).
    std::map<std::string, double> peerTimes;
    if (rec.reader.rfind("engine", 0) == 0)
      for (const TFrameRecord &other : records)
        if (other.entry == rec.entry && other.reader.rfind("engine", 0) != 0)
          peerTimes[other.reader] = other.medianMs;
    for (const TCellKey &key : keys) {
      // Creates the cell with zero counts on first use.
      TCell &c = cells[key];
      // The engine's time is stored again for each peer, and only on frames that peer ran on, so
      // the two lists of a pair have the same length and cover the same frames.
      for (const auto &[peer, t] : peerTimes) {
        c.paired[peer].first.push_back(rec.medianMs);
        c.paired[peer].second.push_back(t);
      }
      ++c.frames;
      // The comparisons add 0 or 1. A frame with a right and a wrong text counts in both columns,
      // so correct and wrong together can exceed the number of frames.
      c.correct += rec.outcome == TOutcome::Correct || rec.outcome == TOutcome::CorrectAndWrong;
      c.wrong += rec.outcome == TOutcome::Wrong || rec.outcome == TOutcome::CorrectAndWrong;
      c.falsePositives += rec.outcome == TOutcome::FalsePositive;
      c.unjudged += rec.outcome == TOutcome::Unjudged;
      c.errors += rec.error;
      c.times.push_back(rec.medianMs);
    }
  }

  // Needed before the files are opened, because an ofstream does not create missing folders.
  std::filesystem::create_directories(o.out);
  const std::filesystem::path outDir(o.out);
  {
    std::ofstream f(outDir / (o.set + "_frames.csv"));
    f << "set,file,group,format,level,size,reader,outcome,formats_read,texts_read,median_ms,min_ms,"
         "wall_median_ms,unstable,engine_stage,params\n";
    for (const TFrameRecord &rec : records) {
      // Formats and texts are each joined with "|" in the same order, so the n-th format belongs
      // to the n-th text.
      std::string formats;
      std::string texts;
      for (const TSymbolRead &s : rec.symbols) {
        formats += (formats.empty() ? "" : "|") + s.format;
        texts += (texts.empty() ? "" : "|") + EscapeText(s.text);
      }
      f << Csv(o.set) << ',' << Csv(rec.entry->file) << ',' << rec.entry->group << ','
        << rec.entry->format << ',' << Csv(rec.entry->level) << ',' << rec.size << ',' << rec.reader
        << ',' << OutcomeName(rec.outcome) << ',' << Csv(formats) << ',' << Csv(texts) << ','
        << Number(rec.medianMs, 4) << ',' << Number(rec.minMs, 4) << ','
        << Number(rec.wallMedianMs, 4) << ',' << (rec.unstable ? 1 : 0) << ',' << rec.stage << ','
        << Csv(rec.entry->params) << '\n';
    }
  }

  // Speed ratio of the engine reader's cell against a peer: the peer's
  // median over the engine's, both on the frames that both ran.
  auto ratioOf = [&](const std::string &g, const std::string &l, const std::string &s,
                     const std::string &reader, const std::string &peer) -> double {
    // Uses find and not the index operator, which would add an empty cell to the map while the
    // tables are being written from it.
    const auto it = cells.find({g, l, s, reader});
    if (it == cells.end() || !it->second.paired.count(peer))
      return NAN;
    const auto &[ours, theirs] = it->second.paired.at(peer);
    // Above 1 the engine is the faster one: a peer median of 12 ms against 4 ms gives 3.
    return Median(theirs) / Median(ours);
  };
  {
    std::ofstream f(outDir / (o.set + "_cells.csv"));
    f << "set,group,level,size,reader,frames,correct,wrong,false_positives,unjudged,errors,"
         "reads_format,median_ms,p95_ms,ratio_vs_zbar,ratio_vs_dmtx\n";
    // The map is sorted by its key, so the rows come ordered by group, level, size and reader.
    for (const auto &[key, c] : cells) {
      const auto &[g, l, s, reader] = key;
      const double median = Median(c.times);
      const bool engine = reader.rfind("engine", 0) == 0;
      // The cells know their reader only by name; the object is looked up so that it can be asked
      // which groups it reads.
      const IFrameReader *self = nullptr;
      for (const auto &r : readers)
        if (r->Name() == reader)
          self = r.get();
      // Tells a reader that fails on a group from one that does not read that group at all. The
      // collected groups and NONE belong to no single format and are therefore marked 1.
      const bool readsFormat = g == "ALL" || g == "SYMBOLS" || g == "NONE" || (self && self->ReadsGroup(g));
      f << Csv(o.set) << ',' << g << ',' << Csv(l) << ',' << s << ',' << reader << ',' << c.frames
        << ',' << c.correct << ',' << c.wrong << ',' << c.falsePositives << ',' << c.unjudged << ','
        << c.errors << ',' << (readsFormat ? 1 : 0) << ',' << Number(median, 4) << ','
        << Number(Percentile(c.times, 95), 4) << ','
        << (engine ? Number(ratioOf(g, l, s, reader, "zbar"), 2) : "") << ','
        << (engine ? Number(ratioOf(g, l, s, reader, "dmtx"), 2) : "") << '\n';
    }
  }
  if (!cropTimes.empty()) {
    // Each time in these lists is already a frame's median over its repetitions, so the figures
    // here describe the spread between frames and not between repetitions.
    std::ofstream f(outDir / (o.set + "_crop.csv"));
    f << "set,crop,frames,frames_with_result,median_ms,p95_ms\n";
    for (const auto &[crop, t] : cropTimes)
      f << Csv(o.set) << ',' << crop << ',' << t.size() << ',' << cropReads[crop] << ','
        << Number(Median(t), 4) << ',' << Number(Percentile(t, 95), 4) << '\n';
  }

  // Markdown tables for the report.
  {
    const std::vector<std::string> groupList =
        Ordered(groups, {"QR_CODE", "DATA_MATRIX", "CODE_128", "CODE_39", "CODE_93", "ITF",
                         "EAN_13", "EAN_8", "UPC_A", "UPC_E", "EAN_UPC_ADDON", "NONE"});
    const std::vector<std::string> levelList =
        Ordered(levels, {"clean", "camera", "hard", "narrow", "none"});
    std::ofstream f(outDir / (o.set + "_tables.md"));
    f << "Frames read correctly / frames (wrong texts in brackets; for NONE: frames with a false "
         "positive). `-`: the reader was not run on these frames.\n\n| group | level |";
    for (const auto &r : readers)
      f << ' ' << r->Name() << " |";
    f << "\n|---|---|";
    for (std::size_t i = 0; i < readers.size(); ++i)
      f << "---|";
    f << '\n';
    for (const std::string &g : groupList)
      for (const std::string &l : levelList) {
        // Not every level occurs in every group; a pair for which the first reader has no cell
        // gets no row.
        if (!cells.count({g, l, "all", readers.front()->Name()}))
          continue;
        f << "| " << g << " | " << l << " |";
        for (const auto &r : readers) {
          const auto it = cells.find({g, l, "all", r->Name()});
          if (it == cells.end()) {
            f << " - |";
            continue;
          }
          const TCell &c = it->second;
          // Symbol-free frames have nothing to read correctly, so they show false positives
          // instead, as in "fp 2/50". The other groups look like "18/20 (1)", with the bracket
          // left out when no text was wrong.
          if (g == "NONE")
            f << " fp " << c.falsePositives << "/" << c.frames << " |";
          else
            f << ' ' << c.correct << "/" << c.frames
              << (c.wrong > 0 ? " (" + std::to_string(c.wrong) + ")" : std::string()) << " |";
        }
        f << '\n';
      }
    f << "\nMedian (95th percentile) processor time per frame in ms, all levels together; "
         "xZBar, xdmtx: the peer's median divided by the engine's (window hints), both over "
         "the frames the peer ran on; xZBar TH: the same for the engine with `TRY_HARDER` "
         "alone (ruvqr-scan's default). SYMBOLS: every frame that holds a symbol.\n\n"
         "| group | frames |";
    for (const auto &r : readers)
      f << ' ' << r->Name() << " |";
    f << " xZBar | xZBar TH | xdmtx |\n|---|---|";
    // Three more than the readers, for the ratio columns; the header and this line must have the
    // same number of columns or the table does not render.
    for (std::size_t i = 0; i < readers.size() + 3; ++i)
      f << "---|";
    f << '\n';
    // SYMBOLS and ALL are collected cells and not groups from the manifest, so they are missing
    // from groupList and are added here as the last rows.
    std::vector<std::string> withAll = groupList;
    withAll.push_back("SYMBOLS");
    withAll.push_back("ALL");
    for (const std::string &g : withAll)
      for (const char *size : {"640x480", "1920x1080", "other"}) {
        if (!cells.count({g, "all", size, readers.front()->Name()}))
          continue;
        f << "| " << g << " | " << size << " |";
        for (const auto &r : readers) {
          const auto it = cells.find({g, "all", size, r->Name()});
          if (it == cells.end()) {
            f << " - |";
            continue;
          }
          f << ' ' << Number(Median(it->second.times), 2) << " ("
            << Number(Percentile(it->second.times, 95), 2) << ") |";
        }
        // The ratios ask for the two engine variants by name, whatever --readers holds; one that
        // was not run gives NaN and so an empty cell.
        f << ' ' << Number(ratioOf(g, "all", size, "engine", "zbar"), 1) << " | "
          << Number(ratioOf(g, "all", size, "engine-tryharder", "zbar"), 1) << " | "
          << Number(ratioOf(g, "all", size, "engine", "dmtx"), 1) << " |\n";
      }
    std::map<std::string, std::map<std::string, int>> stages; // level -> stage -> frames
    // Limited to the plain engine reader, as the heading below says; the try-harder variant also
    // has stages, which appear in the frames file.
    for (const TFrameRecord &rec : records)
      if (rec.reader == "engine" && !rec.stage.empty())
        ++stages[rec.entry->level][rec.stage];
    if (!stages.empty()) {
      f << "\nQR frames the engine (window hints) did not read, by the stage that lost them:\n\n"
           "| level | not located | located, not decoded | decoded by the stages alone |\n"
           "|---|---|---|---|\n";
      // The inner map is not const because indexing adds a zero for a stage that did not occur,
      // which prints as 0. The first column adds up two stages, not-located and no-matrix.
      for (auto &[level, byStage] : stages)
        f << "| " << level << " | " << byStage["not-located"] + byStage["no-matrix"] << " | "
          << byStage["located-not-decoded"] << " | " << byStage["decoded-alone"] << " |\n";
    }
    for (const auto &[crop, t] : cropTimes)
      f << "\nThe window's " << crop
        << " centre square of the symbol-free frames, every reader, a new scan manager per "
           "scan (as the window does): median "
        << Number(Median(t), 3) << " ms, 95th percentile " << Number(Percentile(t, 95), 3)
        << " ms over " << t.size() << " frames; " << cropReads[crop] << " with a result.\n";
  }

  // The console table: every group x level over all frame sizes.
  std::printf("%s: %d frames, %d repetitions%s\n", o.set.c_str(), frameNumber, o.reps,
              unreadable ? (", " + std::to_string(unreadable) + " unreadable files").c_str() : "");
  std::printf("%-14s %-18s %-17s %7s %5s %5s %9s %9s %7s %7s\n", "group", "level", "reader", "read",
              "wrong", "fp", "med ms", "p95 ms", "xZBar", "xdmtx");
  const std::vector<std::string> groupOrder =
      Ordered(groups, {"QR_CODE", "DATA_MATRIX", "CODE_128", "CODE_39", "CODE_93", "ITF", "EAN_13",
                       "EAN_8", "UPC_A", "UPC_E", "EAN_UPC_ADDON", "NONE"});
  const std::vector<std::string> levelOrder =
      Ordered(levels, {"clean", "camera", "hard", "narrow", "none"});
  // Prints one line for each reader that has this cell and nothing for the others, so the loops
  // below can go through all combinations without checking them first.
  auto printCell = [&](const std::string &g, const std::string &l, const std::string &s) {
    for (const auto &r : readers) {
      const auto it = cells.find({g, l, s, r->Name()});
      if (it == cells.end())
        continue;
      const TCell &c = it->second;
      const double median = Median(c.times);
      const bool engine = r->Name().rfind("engine", 0) == 0;
      char read[32];
      std::snprintf(read, sizeof read, "%d/%d", c.correct, c.frames);
      // The widths must match those of the heading printed above. The strings made inside the call
      // live until printf returns, so their c_str() pointers stay valid. The frame size is put
      // behind the level, as in "all 640x480", and left out when it is "all".
      std::printf("%-14s %-18s %-17s %7s %5d %5d %9s %9s %7s %7s\n", g.c_str(),
                  (l + (s == "all" ? "" : " " + s)).c_str(), r->Name().c_str(), read, c.wrong,
                  c.falsePositives, Number(median, 3).c_str(),
                  Number(Percentile(c.times, 95), 3).c_str(),
                  engine ? Number(ratioOf(g, l, s, r->Name(), "zbar"), 1).c_str() : "",
                  engine ? Number(ratioOf(g, l, s, r->Name(), "dmtx"), 1).c_str() : "");
    }
  };
  for (const std::string &g : groupOrder)
    for (const std::string &l : levelOrder)
      printCell(g, l, "all");
  for (const char *s : {"640x480", "1920x1080", "other"})
    printCell("SYMBOLS", "all", s);
  for (const char *s : {"640x480", "1920x1080", "other"})
    printCell("ALL", "all", s);
  for (const auto &[crop, t] : cropTimes)
    std::printf("window crop %s without a symbol (all readers, scan manager created per scan): "
                "median %.3f ms, p95 %.3f ms over %zu frames, %d with a result\n",
                crop.c_str(), Median(t), Percentile(t, 95), t.size(), cropReads[crop]);
  // Unreadable files do not stop the run: the results of the other frames are written, and status
  // 1 reports the gap. Status 2 is kept for a wrong command line or a manifest that cannot be
  // read.
  return unreadable > 0 ? 1 : 0;
}
