#pragma once
// The synthetic frame corpus: every symbology at three levels (clean,
// camera, hard), the linear symbologies also with narrow bars, plus frames
// without any symbol, 640 x 480 and 1920 x 1080.
// Every frame is a pure function of its group, level and index, so the same
// program makes the same files byte for byte on every run.
//
// Painting text and shapes goes through QPainter: a QGuiApplication (the
// "offscreen" platform will do) must exist before BuildFrame is called.

#include "GreyImage.h"
#include "Manifest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ruvqr::bench {

// Small, portable pseudo-random numbers (splitmix64): the standard library's
// distributions may differ between library versions, these never do.
class TRandom {
public:
  explicit TRandom(std::uint64_t seed) : FState(seed) {}
  std::uint64_t Next();
  double Uniform(double low, double high); // [low, high)
  int Int(int low, int high);              // [low, high], both included
  bool Chance(double probability);

private:
  std::uint64_t FState;
};

// Table rows of the corpus, in the order they are reported.
const std::vector<std::string> &SymbolGroups(); // QR_CODE ... EAN_UPC_ADDON
const std::vector<std::string> &SymbolLevels(); // clean, camera, hard
// The levels of one group: SymbolLevels(), and for the linear groups also
// kNarrowLevel (bars of 1.0 to 1.4 px, upright or turned a few degrees: a
// label held at arm's length from a 640 x 480 camera).
std::vector<std::string> LevelsOf(const std::string &group);
inline constexpr const char *kNarrowLevel = "narrow";
inline constexpr const char *kNoSymbolGroup = "NONE";
// Frames holding several symbols: group MULTI, one level per kind of scene
// (rack, shelf, label, twins, append), 640 x 480. Their manifest entries
// list every symbol's text, once per symbol (format MULTI).
inline constexpr const char *kMultiGroup = "MULTI";
const std::vector<std::string> &MultiKinds();
inline constexpr const char *kNoSymbolLevel = "none";

struct TFramePlan {
  std::string group; // one of SymbolGroups() or kNoSymbolGroup
  std::string level; // one of SymbolLevels() or kNoSymbolLevel
  int index = 0;
  int width = 640;
  int height = 480;
};

struct TCorpusOptions {
  int framesPerCell = 30; // per group and level; every third is 1920 x 1080
  // Six kinds of backdrop (the first 48 frames of four kinds: text,
  // texture, clutter, label; then blurred and half-visible symbols among
  // printed text, alternately); every third is 1920 x 1080.
  int symbolFreeFrames = 72;
  int multiFramesPerKind = 6; // frames of several symbols, per kind of scene
};

// Every frame of the corpus, groups in SymbolGroups() order, then the
// several-symbol frames, then the symbol-free frames.
std::vector<TFramePlan> PlanCorpus(const TCorpusOptions &options = {});

struct TBuiltFrame {
  TManifestEntry entry;                // file name relative to the corpus folder
  std::vector<std::uint8_t> fileBytes; // PNG or JPEG
};

// Renders one frame and encodes its file. Throws std::runtime_error when the
// symbol cannot be encoded.
TBuiltFrame BuildFrame(const TFramePlan &plan);

} // namespace ruvqr::bench
