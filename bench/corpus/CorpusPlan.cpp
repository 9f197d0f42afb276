/*
 * Lists the frames of a barcode test corpus and paints each one with its manifest entry.
 * PlanCorpus only names frames and sizes; BuildFrame later turns one plan into pixels, so frames
 * can be built in any order and one at a time. A random sequence seeded from the frame's name is
 * handed by reference through the choice of text, geometry, backdrop and camera, so the order of
 * draws decides the frame, and a draw added in the middle changes what follows in that frame. The
 * three builders paint into a QImage, move it to a TBitmap, draw the symbols there, and end in
 * Finish, which applies the camera effects, encodes the file and completes the entry.
 */
#include "CorpusPlan.h"

#include "SymbolEncoder.h"
#include "SymbolRenderer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

namespace ruvqr::bench {

using testsupport::TEncodeOptions;
using testsupport::TModuleGrid;
using testsupport::TPointF;
using testsupport::TRenderOptions;
using testsupport::TSymbology;

// One SplitMix64 step. The state itself only advances by a fixed odd constant, and the mixing
// works on a copy, so the sequence depends on nothing but the seed and the number of draws made
// before.
std::uint64_t TRandom::Next() {
  FState += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = FState;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double's mantissa holds, and scales them to [0, 1). A
// shifted value of 2^52 gives unit 0.5, so Uniform(-4, 4) returns 0. Equal bounds give that bound
// but still use up a draw.
double TRandom::Uniform(double low, double high) {
  const double unit = static_cast<double>(Next() >> 11) * 0x1.0p-53;
  return low + (high - low) * unit;
}

// Both ends are included: Int(3, 8) has a span of 6, and a remainder of 5 gives 8. The span is
// taken in 64 bits so that far-apart bounds do not overflow. high must not be below low; with high
// one less than low the span is 0 and the remainder divides by zero.
int TRandom::Int(int low, int high) {
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low + 1);
  return static_cast<int>(low + static_cast<std::int64_t>(Next() % span));
}

// Uniform stays below 1 here, so probability 1 always holds and 0 never does. One draw is used
// whatever the outcome.
bool TRandom::Chance(double probability) {
  return Uniform(0.0, 1.0) < probability;
}

// These names are also the keys ChooseSymbol branches on, and it throws for one it does not know,
// so a group added here needs a branch there. The order sets the order of the plans.
const std::vector<std::string> &SymbolGroups() {
  static const std::vector<std::string> kGroups{"QR_CODE", "DATA_MATRIX", "CODE_128",     "CODE_39",
                                                "CODE_93", "ITF",         "EAN_13",       "EAN_8",
                                                "UPC_A",   "UPC_E",       "EAN_UPC_ADDON"};
  return kGroups;
}

// BuildSymbolFrame and CameraFor compare these names and treat a level they do not know like a
// close-up, so a new level needs its own branch in both.
const std::vector<std::string> &SymbolLevels() {
  static const std::vector<std::string> kLevels{"clean", "camera", "hard"};
  return kLevels;
}

// MultiScene takes a name other than the first four as the structured-append scene, so a new kind
// must get its own branch there before it is listed here.
const std::vector<std::string> &MultiKinds() {
  static const std::vector<std::string> kKinds{"rack", "shelf", "label", "twins", "append"};
  return kKinds;
}

// Works on a copy of the shared list, which stays at three levels. The narrow level, about bars
// only slightly more than a pixel wide, goes to the linear groups alone.
std::vector<std::string> LevelsOf(const std::string &group) {
  std::vector<std::string> levels = SymbolLevels();
  if (group != "QR_CODE" && group != "DATA_MATRIX")
    levels.emplace_back(kNarrowLevel);
  return levels;
}

// The 2 matrix groups have 3 levels and the 9 linear ones 4, which makes 42 cells: 10 frames per
// cell give 420 plans before the several-symbol and symbol-free frames are added.
std::vector<TFramePlan> PlanCorpus(const TCorpusOptions &options) {
  std::vector<TFramePlan> plans;
  for (const std::string &group : SymbolGroups())
    for (const std::string &level : LevelsOf(group))
      for (int i = 0; i < options.framesPerCell; ++i) {
        // Every third frame is large: of indices 0 to 9 these are 2, 5 and 8. BuildSymbolFrame
        // takes the hard kind from the same remainder, so the close-ups planned here, remainder 2,
        // are the large hard frames.
        const bool large = i % 3 == 2;
        plans.push_back({group, level, i, large ? 1920 : 640, large ? 1080 : 480});
      }
  // The size is fixed because MultiScene places its symbols at pixel positions meant for 640 x
  // 480.
  for (const std::string &kind : MultiKinds())
    for (int i = 0; i < options.multiFramesPerKind; ++i)
      plans.push_back({kMultiGroup, kind, i, 640, 480});
  for (int i = 0; i < options.symbolFreeFrames; ++i) {
    // The first four backdrop kinds repeat every 4 frames and the size every 3, so over 12 frames
    // each kind is met in both sizes.
    const bool large = i % 3 == 2;
    plans.push_back({kNoSymbolGroup, kNoSymbolLevel, i, large ? 1920 : 640, large ? 1080 : 480});
  }
  return plans;
}

namespace {

// A frame's draws depend on its name alone, for example "QR_CODE/hard/7", so more frames, groups
// or levels leave the draws of the others as they are. Renaming a group or level changes its
// frames. The frame size is not part of the name.
std::uint64_t SeedOf(const TFramePlan &plan) {
  // FNV-1a over the frame's name.
  const std::string name = plan.group + '/' + plan.level + '/' + std::to_string(plan.index);
  std::uint64_t h = 0xCBF29CE484222325ULL;
  for (const char c : name) {
    // The cast stops a negative char from being sign-extended, which would flip the upper bits of
    // the hash as well.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ULL;
  }
  return h;
}

// tolower is undefined for negative values other than EOF, hence the cast before the call.
std::string Lower(std::string s) {
  for (char &c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One draw per character. The alphabet must not be empty, since Int(0, -1) would have a span of 0;
// a length of 0 gives an empty string without a draw.
std::string RandomFrom(TRandom &rng, std::string_view alphabet, int length) {
  std::string s;
  for (int i = 0; i < length; ++i)
    s += alphabet[static_cast<std::size_t>(rng.Int(0, static_cast<int>(alphabet.size()) - 1))];
  return s;
}

// The result is text and keeps leading zeros, so the length is exact.
std::string Digits(TRandom &rng, int length) {
  return RandomFrom(rng, "0123456789", length);
}

constexpr std::string_view kAlnum =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Code39Text draws an index from 0 to 35 into this set, so its length of 36 and those bounds must
// change together.
constexpr std::string_view kUpperAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kCode39Set = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-. $/+%";

// A code text whose first and last characters are not spaces.
std::string Code39Text(TRandom &rng, int length) {
  std::string s = RandomFrom(rng, kCode39Set, length);
  // front and back need a string that is not empty; the callers ask for 3 characters or more. The
  // first and last characters are drawn again instead of trimmed, which keeps the length exact.
  s.front() = kUpperAlnum[static_cast<std::size_t>(rng.Int(0, 35))];
  s.back() = kUpperAlnum[static_cast<std::size_t>(rng.Int(0, 35))];
  return s;
}

// Starts at 33, one above the space, so a text cannot begin or end with a blank that a comparison
// might lose.
std::string PrintableAscii(TRandom &rng, int length) {
  std::string s;
  for (int i = 0; i < length; ++i)
    s += static_cast<char>(rng.Int(33, 126));
  return s;
}

// Texts people put into 2-D symbols.
std::string TwoDText(TRandom &rng, bool dataMatrix) {
  // Twelve equal outcomes: web addresses and plain printable text get 3 of 12 each, the other six
  // forms 1 of 12 each. Data Matrix texts have lower upper limits where the length depends on the
  // symbology.
  switch (rng.Int(0, 11)) {
  case 0:
  case 1:
  case 2:
    return "https://example.com/" + RandomFrom(rng, kAlnum, rng.Int(3, dataMatrix ? 16 : 40));
  case 3:
    return Digits(rng, rng.Int(8, dataMatrix ? 30 : 80));
  case 4:
    return RandomFrom(rng, kUpperAlnum, rng.Int(6, dataMatrix ? 24 : 60));
  case 5:
    return "WIFI:S:Net-" + RandomFrom(rng, kAlnum, 6) +
           ";T:WPA;P:" + RandomFrom(rng, kAlnum, rng.Int(8, 16)) + ";;";
  case 6:
    return "BEGIN:VCARD\nVERSION:3.0\nFN:" + RandomFrom(rng, kUpperAlnum, 1) +
           RandomFrom(rng, "abcdefghijklmnopqrstuvwxyz", rng.Int(3, 9)) + "\nTEL:+49" +
           Digits(rng, 9) + "\nEND:VCARD";
  case 7:
    // The month is drawn from 10 to 12, so it has two digits without padding.
    return "LOT " + Digits(rng, 6) + " EXP 20" + Digits(rng, 2) + "-" +
           std::to_string(rng.Int(10, 12)) + " SN " + RandomFrom(rng, kUpperAlnum, 8);
  case 8:
    // The literal is split before the "e" because a hex escape takes in all hex digits that
    // follow: written in one piece, \x9Fe would be read as a single escape.
    return dataMatrix ? "Gr\xC3\xBC\xC3\x9F"
                        "e " +
                            Digits(rng, 4)                                        // Latin-1 letters
                      : "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E " + Digits(rng, 4); // Kanji
  default:
    return PrintableAscii(rng, rng.Int(5, dataMatrix ? 30 : 70));
  }
}

// zintText is what gets encoded and expected is what a reader should return. They differ for the
// EAN and UPC groups: an EAN-13 is drawn with 12 digits, while its full number has 13.
struct TSymbolChoice {
  TSymbology symbology = TSymbology::QrCode;
  std::string zintText;
  std::string expected;
  std::string format;
  TEncodeOptions encode;
};

// Takes the digits from the symbol's human-readable line instead of from the input. An add-on
// after '+' is cut off; without a '+', find returns npos and substr keeps the whole line. Spaces
// and other separators are dropped.
std::string MainDigits(TSymbology s, const std::string &zintText) {
  const std::string hrt = testsupport::HumanReadableText(s, zintText);
  std::string digits;
  for (const char c : hrt.substr(0, hrt.find('+')))
    if (c >= '0' && c <= '9')
      digits += c;
  return digits;
}

// Draws text and encoder options for one group and fixes the text a reader must return. An unknown
// group throws std::invalid_argument. RandomClutterSymbol uses it too, so a change to a branch
// here also changes symbol-free frames.
TSymbolChoice ChooseSymbol(const std::string &group, TRandom &rng) {
  TSymbolChoice c;
  c.format = group;
  if (group == "QR_CODE") {
    c.symbology = TSymbology::QrCode;
    c.zintText = TwoDText(rng, false);
    constexpr std::array<testsupport::TQrEcc, 4> kEcc{
        testsupport::TQrEcc::L, testsupport::TQrEcc::M, testsupport::TQrEcc::Q,
        testsupport::TQrEcc::H};
    c.encode.qrEcc = kEcc[static_cast<std::size_t>(rng.Int(0, 3))];
  } else if (group == "DATA_MATRIX") {
    c.symbology = TSymbology::DataMatrix;
    c.zintText = TwoDText(rng, true);
    // One Data Matrix in five may come out rectangular.
    c.encode.dmAllowRectangular = rng.Chance(0.2);
  } else if (group == "CODE_128") {
    c.symbology = TSymbology::Code128;
    // About three in ten texts are 6 to 16 digits, an even number, which Code 128 can pack two to
    // a character; the others are 4 to 14 printable characters.
    c.zintText =
        rng.Chance(0.3) ? Digits(rng, 2 * rng.Int(3, 8)) : PrintableAscii(rng, rng.Int(4, 14));
  } else if (group == "CODE_39") {
    c.symbology = TSymbology::Code39;
    c.zintText = Code39Text(rng, rng.Int(3, 10));
  } else if (group == "CODE_93") {
    c.symbology = TSymbology::Code93;
    c.zintText = Code39Text(rng, rng.Int(3, 12));
  } else if (group == "ITF") {
    c.symbology = TSymbology::Itf;
    // ITF encodes digits in pairs, so the count must be even: 6 to 14.
    c.zintText = Digits(rng, 2 * rng.Int(3, 7));
  } else if (group == "EAN_13") {
    c.symbology = TSymbology::Ean13;
    // The first digit is not 0, because an EAN-13 that starts with 0 is the same symbol as a UPC-A
    // and could be reported as either.
    c.zintText = std::to_string(rng.Int(1, 9)) + Digits(rng, 11);
  } else if (group == "EAN_8") {
    c.symbology = TSymbology::Ean8;
    c.zintText = Digits(rng, 7);
  } else if (group == "UPC_A") {
    c.symbology = TSymbology::UpcA;
    c.zintText = Digits(rng, 11);
  } else if (group == "UPC_E") {
    c.symbology = TSymbology::UpcE;
    // Not every six digits are a UPC-E number (some would expand to a UPC-A
    // number that is written differently); draw until zint takes them.
    for (int attempt = 0; attempt < 100; ++attempt) {
      c.zintText = (rng.Chance(0.75) ? "0" : "1") + Digits(rng, 6);
      try {
        // A trial run whose grid is thrown away; the caller encodes the accepted text again. If
        // all 100 attempts were refused, the last text would stay and the caller's encoding would
        // throw.
        testsupport::EncodeSymbol(c.symbology, c.zintText);
        break;
      } catch (const std::runtime_error &) {
        continue;
      }
    }
  } else if (group == "EAN_UPC_ADDON") {
    const bool ean = rng.Chance(0.67);
    c.symbology = ean ? TSymbology::Ean13 : TSymbology::UpcA;
    // The format is that of the main symbol, while the manifest's group remains the add-on group.
    c.format = ean ? "EAN_13" : "UPC_A";
    c.zintText = ean ? std::to_string(rng.Int(1, 9)) + Digits(rng, 11) : Digits(rng, 11);
    const std::string addOn = Digits(rng, rng.Chance(0.5) ? 2 : 5);
    // MainDigits must see the number before the add-on is appended. The expected text joins both
    // without the '+': 13 digits and an add-on of 5 make 18 characters.
    c.expected = MainDigits(c.symbology, c.zintText) + addOn;
    c.zintText += "+" + addOn;
    // Returns early because the assignment at the end would replace the expected text with the
    // main digits alone.
    return c;
  } else {
    throw std::invalid_argument("unknown group " + group);
  }
  // What remains after these exclusions are the EAN and UPC symbologies, whose expected text is
  // the printed number. The others are expected exactly as typed in. A linear symbology added
  // later lands among the printed numbers unless it is excluded here.
  if (testsupport::IsLinear(c.symbology) && c.symbology != TSymbology::Code128 &&
      c.symbology != TSymbology::Code39 && c.symbology != TSymbology::Code93 &&
      c.symbology != TSymbology::Itf)
    c.expected = MainDigits(c.symbology, c.zintText);
  else
    c.expected = c.zintText;
  return c;
}

// ---- Backdrops --------------------------------------------------------------

QColor GreyColor(int level) {
  // QColor treats components outside 0 to 255 as invalid, so sums of a base and an offset are
  // clamped.
  level = std::clamp(level, 0, 255);
  return {level, level, level};
}

// Covers the whole image with a gradient between grey levels 75 and 170. It must come before other
// painting, both because it covers what is there and because a new QImage starts with undefined
// pixels.
void PaintDesk(QImage &image, TRandom &rng) {
  const int base = rng.Int(95, 150);
  QPainter p(&image);
  QLinearGradient gradient(0, 0, image.width(), image.height() * rng.Uniform(0.0, 1.0));
  gradient.setColorAt(0, GreyColor(base + rng.Int(-20, 20)));
  gradient.setColorAt(1, GreyColor(base + rng.Int(-20, 20)));
  p.fillRect(image.rect(), gradient);
}

// PaintTextBlock draws an index from 0 to 47, so the size and that bound belong together; a size
// larger than the list would leave null pointers at its end. Several entries are runs of upright
// strokes that resemble bars. The degree sign is split from "C" because C is a hex digit.
constexpr std::array<const char *, 48> kWords{"the",
                                              "and",
                                              "of",
                                              "batch",
                                              "ingredients",
                                              "water",
                                              "sugar",
                                              "store",
                                              "below",
                                              "25\xC2\xB0"
                                              "C",
                                              "net",
                                              "weight",
                                              "500g",
                                              "Lot",
                                              "best",
                                              "before",
                                              "Tel.",
                                              "030",
                                              "1234",
                                              "5678",
                                              "www.example.org",
                                              "EUR",
                                              "12.99",
                                              "Made",
                                              "in",
                                              "Germany",
                                              "IIIII",
                                              "|||",
                                              "lllll",
                                              "1111",
                                              "ILL",
                                              "mill",
                                              "Nr.",
                                              "4711",
                                              "Serial",
                                              "0815-42",
                                              "contents",
                                              "keep",
                                              "dry",
                                              "cool",
                                              "place",
                                              "invoice",
                                              "total",
                                              "2026-12-15",
                                              "item",
                                              "qty",
                                              "|| | ||",
                                              "HHHH"};

// Fills the area line by line with random words. Qt substitutes a font that is not installed, so
// the pixels depend on the machine's fonts, while the number of draws does not.
void PaintTextBlock(QPainter &p, TRandom &rng, const QRectF &area, int ink) {
  static const std::array<const char *, 4> kFamilies{"DejaVu Sans", "DejaVu Serif",
                                                     "DejaVu Sans Mono", "IPAGothic"};
  QFont font(kFamilies[static_cast<std::size_t>(rng.Int(0, 3))]);
  const int pixelSize = rng.Int(9, 30);
  font.setPixelSize(pixelSize);
  font.setBold(rng.Chance(0.3));
  p.setFont(font);
  p.setPen(GreyColor(ink));
  const double lineStep = pixelSize * rng.Uniform(1.1, 1.6);
  // y is the baseline, hence the start one font size below the top edge.
  for (double y = area.top() + pixelSize; y < area.bottom(); y += lineStep) {
    std::string line;
    // Takes a character to be about 0.55 of the font size wide. At 20 pixels and an area 600 wide,
    // words are added until the line has at least 55 bytes. This is an estimate without clipping,
    // so a line may run past the right edge.
    while (static_cast<double>(line.size()) * pixelSize * 0.55 < area.width())
      line += std::string(kWords[static_cast<std::size_t>(rng.Int(0, 47))]) + ' ';
    p.drawText(QPointF(area.left() + rng.Uniform(0, 8), y), QString::fromUtf8(line.c_str()));
  }
}

// The origin goes near the middle of the image before the rotation, so the sheet turns about its
// own centre. A width or height above 100 per cent, or a shifted centre, lets the sheet run out of
// the frame.
void PaintPaperWithText(QImage &image, TRandom &rng) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const double w = image.width() * rng.Uniform(0.5, 1.1);
  const double h = image.height() * rng.Uniform(0.5, 1.1);
  p.translate(image.width() / 2.0 + rng.Uniform(-0.2, 0.2) * image.width(),
              image.height() / 2.0 + rng.Uniform(-0.2, 0.2) * image.height());
  p.rotate(rng.Uniform(-8, 8));
  const QRectF paper(-w / 2, -h / 2, w, h);
  p.fillRect(paper, GreyColor(rng.Int(200, 240)));
  PaintTextBlock(p, rng, paper.adjusted(10, 5, -10, -5), rng.Int(10, 70));
}

// All six parameters are drawn before the kind is looked at. The dark level a stays at 110 or less
// and the light level b at 140 or more, which the draw between them for the gravel relies on.
void PaintTexture(QImage &image, TRandom &rng) {
  const int kind = rng.Int(0, 3);
  const double period = rng.Uniform(3, 24);
  const double angle = rng.Uniform(0, std::numbers::pi);
  const double ca = std::cos(angle);
  const double sa = std::sin(angle);
  const int a = rng.Int(30, 110);
  const int b = rng.Int(140, 230);
  const double duty = rng.Uniform(0.2, 0.8);
  if (kind == 3) { // gravel: many small discs
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), GreyColor((a + b) / 2));
    // One disc per 120 pixels of area: 2560 on a 640 x 480 image. They overlap, and later ones
    // cover earlier ones.
    const int count = image.width() * image.height() / 120;
    for (int i = 0; i < count; ++i) {
      const double r = rng.Uniform(1, 7);
      p.setPen(Qt::NoPen);
      p.setBrush(GreyColor(rng.Int(a, b)));
      p.drawEllipse(QPointF(rng.Uniform(0, image.width()), rng.Uniform(0, image.height())), r, r);
    }
    return;
  }
  for (int y = 0; y < image.height(); ++y) {
    // Writes 32-bit pixels straight into the row, so the image must have a 32-bit format; the one
    // passed in is Format_RGB32.
    auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      double level = 0;
      if (kind == 0) { // stripes with a slowly changing period
        const double u = x * ca + y * sa;
        // The sine stretches and shrinks the period by up to 20 per cent along the stripes'
        // direction.
        const double phase = u / (period * (1.0 + 0.2 * std::sin(u / 300.0)));
        // The fractional part is taken with floor because u can be negative, where a cast to int
        // would round the wrong way. With duty 0.3, phase 2.25 is dark and 2.4 is light.
        level = phase - std::floor(phase) < duty ? a : b;
      } else if (kind == 1) { // checks of two crossing stripe sets
        const double u = (x * ca + y * sa) / period;
        const double v = (-x * sa + y * ca) / period;
        const bool su = u - std::floor(u) < duty;
        const bool sv = v - std::floor(v) < duty;
        // Dark where both stripe sets are dark, the middle level where one is, light elsewhere:
        // with a = 60 and b = 200 the levels are 60, 130 and 200.
        level = su && sv ? a : su || sv ? (a + b) / 2.0 : b;
      } else { // wood grain
        // The sine shifts the stripes by up to 25 pixels along the grain, which bends them. The
        // second sine below then blends smoothly between a and b where the other kinds have hard
        // edges.
        const double u = x * ca + y * sa + 25.0 * std::sin((-x * sa + y * ca) / 57.0);
        level = (a + b) / 2.0 + (b - a) / 2.0 * std::sin(u / period * 2 * std::numbers::pi);
      }
      const int g = static_cast<int>(level);
      row[x] = qRgb(g, g, g);
    }
  }
}

// Bars and gaps are 1 to 4 units wide, as in many linear symbols, but drawn at random instead of
// encoded from a text.
void PaintBars(QPainter &p, TRandom &rng, double x, double y, double height) {
  const double unit = rng.Uniform(1.5, 4);
  const int bars = rng.Int(15, 50);
  p.setPen(Qt::NoPen);
  p.setBrush(GreyColor(rng.Int(20, 60)));
  for (int i = 0; i < bars; ++i) {
    const double w = unit * rng.Int(1, 4);
    p.drawRect(QRectF(x, y, w, height));
    // x is a by-value copy that walks to the right: past the bar just drawn and then past a gap.
    x += w + unit * rng.Int(1, 4);
  }
}

// Nested squares of 7, 5 and 3 modules give the 1:1:3:1:1 cross-section of a QR Code finder. They
// must be drawn from the largest to the smallest, since each covers the middle of the one before.
void PaintFinderLike(QPainter &p, TRandom &rng, double x, double y) {
  const double m = rng.Uniform(3, 9);
  p.setPen(Qt::NoPen);
  p.setBrush(GreyColor(30));
  p.drawRect(QRectF(x, y, 7 * m, 7 * m));
  p.setBrush(GreyColor(225));
  p.drawRect(QRectF(x + m, y + m, 5 * m, 5 * m));
  p.setBrush(GreyColor(30));
  p.drawRect(QRectF(x + 2 * m, y + 2 * m, 3 * m, 3 * m));
}

void PaintClutter(QImage &image, TRandom &rng) {
  PaintDesk(image, rng);
  // PaintDesk ended its own painter when it returned; an image can have only one active QPainter
  // at a time.
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = image.width();
  const double h = image.height();
  const int shapes = rng.Int(40, 120);
  for (int i = 0; i < shapes; ++i) {
    p.setPen(QPen(GreyColor(rng.Int(0, 255)), rng.Uniform(1, 6)));
    p.setBrush(rng.Chance(0.5) ? QBrush(GreyColor(rng.Int(0, 255))) : QBrush(Qt::NoBrush));
    // The top left may lie up to 50 pixels outside the frame, so some shapes are cut by its edges.
    const QRectF r(rng.Uniform(-50, w), rng.Uniform(-50, h), rng.Uniform(5, w / 4),
                   rng.Uniform(5, h / 4));
    switch (rng.Int(0, 3)) {
    case 0:
      p.drawRect(r);
      break;
    case 1:
      p.drawEllipse(r);
      break;
    case 2:
      p.drawLine(r.topLeft(), r.bottomRight());
      break;
    default: {
      QPolygonF poly;
      for (int k = 0; k < 5; ++k)
        poly << QPointF(rng.Uniform(r.left(), r.right()), rng.Uniform(r.top(), r.bottom()));
      p.drawPolygon(poly);
    }
    }
  }
  // The start value is drawn once, so there are 0 to 2 finder patterns, below the three a QR Code
  // needs. The largest is 7 x 9 = 63 pixels, which fits the 80 pixels kept free.
  for (int i = rng.Int(0, 2); i > 0; --i)
    PaintFinderLike(p, rng, rng.Uniform(0, w - 80), rng.Uniform(0, h - 80));
  for (int i = rng.Int(0, 2); i > 0; --i)
    PaintBars(p, rng, rng.Uniform(0, w * 0.7), rng.Uniform(0, h * 0.7), rng.Uniform(20, h / 4));
}

// A product label without a barcode: paper, rules, boxes, a logo and text.
void PaintLabel(QImage &image, TRandom &rng) {
  PaintDesk(image, rng);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const double w = image.width() * rng.Uniform(0.6, 0.95);
  const double h = image.height() * rng.Uniform(0.6, 0.95);
  p.translate(image.width() / 2.0, image.height() / 2.0);
  p.rotate(rng.Uniform(-10, 10));
  const QRectF paper(-w / 2, -h / 2, w, h);
  p.fillRect(paper, GreyColor(rng.Int(210, 245)));
  p.setPen(QPen(GreyColor(40), rng.Uniform(1, 4)));
  p.setBrush(Qt::NoBrush);
  p.drawRect(paper.adjusted(8, 8, -8, -8));
  p.setBrush(GreyColor(rng.Int(30, 120)));
  // The logo reaches from 0.05 to 0.25 of the label's height off the left edge, which is why the
  // first text block starts at 0.3.
  p.drawEllipse(QPointF(paper.left() + h * 0.15, paper.top() + h * 0.15), h * 0.1, h * 0.1);
  for (int i = 0; i < 4; ++i) {
    const double y = paper.top() + h * rng.Uniform(0.3, 0.95);
    p.drawLine(QPointF(paper.left() + 10, y), QPointF(paper.right() - 10, y));
  }
  PaintTextBlock(p, rng,
                 QRectF(paper.left() + h * 0.3, paper.top() + 10, w - h * 0.3 - 20, h * 0.25),
                 rng.Int(10, 60));
  PaintTextBlock(p, rng, QRectF(paper.left() + 15, paper.top() + h * 0.35, w - 30, h * 0.6),
                 rng.Int(10, 60));
}

// The data is passed as 32 bits per pixel with the image's own row length, so the QImage must be
// in a 32-bit format.
TBitmap BitmapFromQImage(const QImage &image) {
  TBitmap bitmap;
  bitmap.Assign(image.constBits(), image.width(), image.height(),
                static_cast<int>(image.bytesPerLine()), TPixelFormat::pf32bit);
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  return bitmap;
}

// ---- Camera effects ---------------------------------------------------------

struct TCamera {
  // Share of the light lost at the far end of the frame: 0.3 leaves 70 per cent there. A strength
  // of 0 switches its effect off, here and in the fields below.
  double shading = 0;
  double shadingAngle = 0;
  // Sigma of the Gaussian blur in pixels, not in modules.
  double blur = 0;
  // Length of the smear in pixels; MotionBlur does nothing at 1 or less.
  double motion = 0;
  double motionAngle = 0;
  // Standard deviation in grey levels.
  double noise = 0;
  int jpegQuality = 0; // 0: PNG
};

// kind and moduleSize count only for a level that none of the named branches takes, which in this
// plan is "hard". The two angles are drawn first for every level, even where the matching strength
// stays 0.
TCamera CameraFor(const std::string &level, int kind, double moduleSize, TRandom &rng) {
  TCamera c;
  c.shadingAngle = rng.Uniform(0, 360);
  c.motionAngle = rng.Uniform(0, 180);
  if (level == "clean") {
    c.blur = 0.4;
    c.noise = 1;
  } else if (level == kNarrowLevel) { // a sharp camera at arm's length
    c.shading = rng.Uniform(0.0, 0.3);
    c.blur = rng.Uniform(0.35, 0.7);
    c.noise = rng.Uniform(1, 4);
    c.jpegQuality = rng.Chance(0.33) ? rng.Int(75, 92) : 0;
  } else if (level == "camera" || level == kNoSymbolLevel) {
    c.shading = rng.Uniform(0.1, 0.45);
    c.blur = rng.Uniform(0.6, 1.2);
    // The length is drawn only when motion occurs, so frames of one level can use different
    // numbers of draws. That does no harm, because each frame has its own sequence.
    c.motion = rng.Chance(0.25) ? rng.Uniform(2, 4) : 0;
    c.noise = rng.Uniform(2, 6);
    // A quality of 0 selects PNG, which about a quarter of these frames get. The choice also
    // decides the file's extension.
    c.jpegQuality = rng.Chance(0.75) ? rng.Int(55, 85) : 0;
  } else if (kind == 0) { // small modules
    c.shading = rng.Uniform(0.3, 0.6);
    c.blur = rng.Uniform(0.9, 1.4);
    c.noise = rng.Uniform(5, 9);
    c.jpegQuality = rng.Int(30, 50);
  } else if (kind == 1) { // low contrast, heavy blur
    c.shading = rng.Uniform(0.2, 0.5);
    c.blur = rng.Uniform(1.5, 2.3);
    c.motion = rng.Chance(0.5) ? rng.Uniform(3, 6) : 0;
    c.noise = rng.Uniform(4, 8);
    c.jpegQuality = rng.Int(30, 45);
  } else { // close-up: out of focus in proportion to the module
    c.shading = rng.Uniform(0.2, 0.5);
    // Sigma follows the module size: modules of 20 pixels get a blur of 2.4 to 5 pixels. A fixed
    // sigma would hardly show at such sizes.
    c.blur = moduleSize * rng.Uniform(0.12, 0.25);
    c.noise = rng.Uniform(3, 7);
    c.jpegQuality = rng.Int(40, 60);
  }
  return c;
}

// The camera effects work on grey levels in floating point, one channel.
using TPlane = std::vector<float>;

// Darkens the plane linearly along one direction, from no loss at one end to the loss of
// `strength` at the other. It multiplies, so dark areas lose fewer levels than light ones and
// contrast shrinks with the light.
void Shade(TPlane &plane, int width, int height, double strength, double angleDegrees) {
  if (strength <= 0)
    return;
  const double a = angleDegrees * std::numbers::pi / 180.0;
  const double dx = std::cos(a);
  const double dy = std::sin(a);
  // Projections of the corners give the range the light falls over.
  double low = 0;
  double high = 0;
  for (const auto &[cx, cy] :
       {std::pair{0, 0}, std::pair{width, 0}, std::pair{0, height}, std::pair{width, height}}) {
    low = std::min(low, cx * dx + cy * dy);
    high = std::max(high, cx * dx + cy * dy);
  }
  const double span = std::max(1.0, high - low);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // t runs from nearly 0 to nearly 1, measured at pixel centres. At angle 0 on a width of 640,
      // x = 0 gives 0.5 / 640 and x = 639 gives 639.5 / 640, so strength 0.3 leaves a factor of
      // about 0.7 at the right edge.
      const double t = ((x + 0.5) * dx + (y + 0.5) * dy - low) / span;
      plane[static_cast<std::size_t>(y) * width + x] *= static_cast<float>(1.0 - strength * t);
    }
}

// Separable Gaussian blur; the border pixels repeat outwards.
void Blur(TPlane &plane, int width, int height, double sigma) {
  if (sigma <= 0)
    return;
  // The kernel is cut off at three sigma: sigma 0.4 gives radius 2 and 5 weights, sigma 2.3 gives
  // radius 7 and 15 weights.
  const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i)
    sum += kernel[static_cast<std::size_t>(i + radius)] =
        static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
  // Scales the weights to a sum of 1, so that a flat area keeps its level despite the cut-off
  // tails.
  for (float &k : kernel)
    k = static_cast<float>(k / sum);
  // One pass for both directions. `at` returns a reference, so the same function reads the source
  // pixel and stores the result, and only its argument order tells rows from columns.
  auto pass = [&](int length, int lines, auto at) {
    // Each line is copied out before it is written back; otherwise a pixel would be averaged with
    // neighbours that are already blurred. The copy is longer by the radius on both sides, which
    // spares the inner loop the bounds checks.
    std::vector<float> padded(static_cast<std::size_t>(length + 2 * radius));
    for (int line = 0; line < lines; ++line) {
      for (int i = 0; i < length + 2 * radius; ++i)
        padded[static_cast<std::size_t>(i)] = at(line, std::clamp(i - radius, 0, length - 1));
      for (int i = 0; i < length; ++i) {
        float acc = 0;
        // The window starts at padded[i], so its middle weight falls on padded[i + radius], the
        // copy of pixel i.
        const float *p = padded.data() + i;
        for (std::size_t k = 0; k < kernel.size(); ++k)
          acc += kernel[k] * p[k];
        at(line, i) = acc;
      }
    }
  };
  pass(width, height,
       [&](int y, int x) -> float & { return plane[static_cast<std::size_t>(y) * width + x]; });
  // The second pass works on the result of the first, with columns as lines; together they equal a
  // two-dimensional Gaussian.
  pass(height, width,
       [&](int x, int y) -> float & { return plane[static_cast<std::size_t>(y) * width + x]; });
}

// Mean along a line of `length` pixels through each pixel (bilinear samples).
void MotionBlur(TPlane &plane, int width, int height, double length, double angleDegrees) {
  if (length <= 1)
    return;
  // The samples must come from the unblurred picture, and the loop below overwrites the plane as
  // it goes.
  const TPlane source = plane;
  // Spaces the samples at most one pixel apart: length 3.5 gives 5 samples with steps of 0.875. A
  // length above 1 gives at least 3, so the division by samples - 1 is sound.
  const int samples = static_cast<int>(std::ceil(length)) + 1;
  const double a = angleDegrees * std::numbers::pi / 180.0;
  const double stepX = std::cos(a) * length / (samples - 1);
  const double stepY = std::sin(a) * length / (samples - 1);
  auto sample = [&](double x, double y) {
    // Positions outside the frame take the value of the nearest border pixel.
    x = std::clamp(x, 0.0, width - 1.0);
    y = std::clamp(y, 0.0, height - 1.0);
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    // On the last column x0 + 1 would lie outside the row; the weight fx is 0 there, so repeating
    // the column changes nothing.
    const int x1 = std::min(x0 + 1, width - 1);
    const int y1 = std::min(y0 + 1, height - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    auto v = [&](int px, int py) { return source[static_cast<std::size_t>(py) * width + px]; };
    return (v(x0, y0) * (1 - fx) + v(x1, y0) * fx) * (1 - fy) +
           (v(x0, y1) * (1 - fx) + v(x1, y1) * fx) * fy;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double acc = 0;
      for (int i = 0; i < samples; ++i) {
        // Centres the samples on the pixel, with 5 of them from -2 to 2, so the smear does not
        // shift the picture.
        const double t = i - (samples - 1) / 2.0;
        acc += sample(x + t * stepX, y + t * stepY);
      }
      plane[static_cast<std::size_t>(y) * width + x] = static_cast<float>(acc / samples);
    }
}

void AddGaussianNoise(TPlane &plane, double sigma, TRandom &rng) {
  if (sigma <= 0)
    return;
  // Works in pairs because each transform gives two values; with an odd number of pixels the last
  // one gets no noise. The test on i + 1 also holds for an empty plane, where size() - 1 would
  // wrap round.
  for (std::size_t i = 0; i + 1 < plane.size(); i += 2) {
    // Box-Muller: two normal values from two uniform ones.
    const double u1 = std::max(rng.Uniform(0, 1), 1e-12);
    const double u2 = rng.Uniform(0, 1);
    // The lower bound on u1 keeps the logarithm finite, which limits a noise value to about 7.4
    // sigma.
    const double r = std::sqrt(-2 * std::log(u1)) * sigma;
    plane[i] += static_cast<float>(r * std::cos(2 * std::numbers::pi * u2));
    plane[i + 1] += static_cast<float>(r * std::sin(2 * std::numbers::pi * u2));
  }
}

// The order follows a camera: light falls on the scene, the lens and the movement blur it, and the
// noise comes last so that no blur smooths it away. The noise has its own generator, seeded by the
// caller's last draw.
TGreyImage ApplyCamera(const TBitmap &bitmap, const TCamera &c, std::uint64_t noiseSeed) {
  const TGreyImage sharp = GreyFromBitmap(bitmap);
  const int w = sharp.width;
  const int h = sharp.height;
  // Floating point keeps the steps from rounding one after the other; levels are rounded once, at
  // the end.
  TPlane plane(sharp.pixels.begin(), sharp.pixels.end());
  Shade(plane, w, h, c.shading, c.shadingAngle);
  Blur(plane, w, h, c.blur);
  MotionBlur(plane, w, h, c.motion, c.motionAngle);
  TRandom rng(noiseSeed);
  AddGaussianNoise(plane, c.noise, rng);
  TGreyImage grey(w, h);
  // Noise can push a level out of range, and a cast to a byte would wrap: 258.6 rounds to 259 and
  // must become 255, not 3.
  for (std::size_t i = 0; i < plane.size(); ++i)
    grey.pixels[i] = static_cast<std::uint8_t>(std::clamp(std::lround(plane[i]), 0L, 255L));
  return grey;
}

std::string Fixed(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

// Describes the camera for the manifest. The two angles are left out and the strengths are rounded
// to two decimals, so the text is for sorting and reading results; the frame itself follows from
// its plan.
std::string CameraParams(const TCamera &c) {
  return "shading=" + Fixed(c.shading) + " blur=" + Fixed(c.blur) + " motion=" + Fixed(c.motion) +
         " noise=" + Fixed(c.noise) + " jpeg=" + std::to_string(c.jpegQuality);
}

// The hard QR_CODE frame 7 as a JPEG becomes "qr_code/hard_007_640x480.jpg". The index keeps names
// within a cell apart.
std::string FileName(const TFramePlan &plan, int jpegQuality) {
  char index[16];
  std::snprintf(index, sizeof index, "%03d", plan.index);
  return Lower(plan.group) + "/" + plan.level + "_" + index + "_" + std::to_string(plan.width) +
         "x" + std::to_string(plan.height) + (jpegQuality > 0 ? ".jpg" : ".png");
}

// The last step of the three builders. It fills in the file, the size and the camera part of the
// entry; group, format, level, expected texts and the scene part of the params must already be
// set.
TBuiltFrame Finish(const TFramePlan &plan, const TBitmap &bitmap, const TCamera &camera,
                   std::uint64_t noiseSeed, TManifestEntry entry) {
  const TGreyImage grey = ApplyCamera(bitmap, camera, noiseSeed);
  TBuiltFrame frame;
  entry.file = FileName(plan, camera.jpegQuality);
  entry.width = plan.width;
  entry.height = plan.height;
  // Appends to the scene's params and puts a space between only if there are any.
  entry.params += (entry.params.empty() ? "" : " ") + CameraParams(camera);
  frame.entry = std::move(entry);
  // Tests the same quality as FileName, so that extension and content agree.
  frame.fileBytes = camera.jpegQuality > 0 ? EncodeGrey(grey, "jpg", camera.jpegQuality)
                                           : EncodeGrey(grey, "png");
  return frame;
}

// Bounding box of a w x h rectangle turned by `degrees`.
std::pair<double, double> TurnedExtent(double w, double h, double degrees);

// A symbol of a random symbology with a random text, for the symbol-free
// frames that must not give it: 2-D symbols mostly, among them the linear
// ones whose short reads are the likeliest wrong texts.
TModuleGrid RandomClutterSymbol(TRandom &rng, bool twoDOnly) {
  // The order matters: the first four entries are the 2-D symbologies, and twoDOnly restricts the
  // draw to indices 0 to 3. Otherwise 5 of the 9 entries are linear.
  static const std::array<const char *, 9> kGroups{"QR_CODE",  "DATA_MATRIX", "DATA_MATRIX",
                                                   "QR_CODE",  "EAN_13",      "CODE_39",
                                                   "CODE_128", "EAN_8",       "ITF"};
  const std::string group = kGroups[static_cast<std::size_t>(rng.Int(0, twoDOnly ? 3 : 8))];
  const TSymbolChoice choice = ChooseSymbol(group, rng);
  return testsupport::EncodeSymbol(choice.symbology, choice.zintText, choice.encode);
}

// Copies a rendered symbol into the backdrop with its top left at (left, top);
// what falls outside the backdrop is cut off.
void Paste(TBitmap &target, const TBitmap &piece, int left, int top) {
  for (int y = 0; y < piece.Height(); ++y) {
    const int ty = top + y;
    if (ty < 0 || ty >= target.Height())
      continue;
    // Copies the whole rectangle, including the background around a turned symbol, so the piece
    // must be rendered on the colour of the paper it lands on.
    for (int x = 0; x < piece.Width(); ++x) {
      const int tx = left + x;
      if (tx >= 0 && tx < target.Width())
        target.SetPixel(tx, ty, piece.GetPixel(x, y));
    }
  }
}

// Printed text with symbols in it that no reader can read whole: blurred far
// beyond their module size (a 2-D symbol out of focus next to a sharp page),
// or only partly in the frame. A read on such a frame is a text the user
// never showed: the edges of a blurred Data Matrix or the bars that remain
// of a cut-off linear symbol look like short linear symbols.
void PaintUnreadableSymbols(TBitmap &bitmap, TRandom &rng, bool blurred, int paper) {
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  // Enlarges the modules on the large frame size, so that symbols keep a similar share of the
  // picture.
  const double sizeScale = w > 1000 ? 1.8 : 1.0;
  const int count = blurred ? rng.Int(3, 6) : rng.Int(2, 4);
  for (int i = 0; i < count; ++i) {
    const TModuleGrid grid = RandomClutterSymbol(rng, blurred && rng.Chance(0.5));
    // A grid higher than its number of rows has rows taller than one module, which marks a linear
    // symbol here.
    const bool linear = grid.TotalHeight() > static_cast<float>(grid.Rows());
    TRenderOptions o;
    o.antiAlias = true;
    o.dark = testsupport::Grey(static_cast<std::uint8_t>(rng.Int(20, 70)));
    o.light = testsupport::Grey(static_cast<std::uint8_t>(paper));
    // The corners around a turned symbol get the paper's colour; a different one would show up as
    // a box when pasted.
    o.background = o.light;
    if (blurred) {
      // Out of focus: the blur is wider than a module, so no module edge
      // survives, only the symbol's outline and its larger blots.
      o.moduleSize = rng.Uniform(1.5, 4.0) * sizeScale;
      o.rotation = rng.Uniform(-180, 180);
      // Sigma is 1.1 to 1.6 modules: modules of 3 pixels are blurred by 3.3 to 4.8 pixels, before
      // the camera adds its own blur.
      o.blurSigma = o.moduleSize * rng.Uniform(1.1, 1.6);
      const testsupport::TRenderedSymbol r = testsupport::RenderGrid(grid, o);
      // Up to a quarter of the rendered image may lie outside at each side: a piece 200 wide on a
      // frame of 640 gets a left edge from -50 to 490.
      Paste(bitmap, r.image, rng.Int(-r.image.Width() / 4, w - r.image.Width() * 3 / 4),
            rng.Int(-r.image.Height() / 4, h - r.image.Height() * 3 / 4));
      continue;
    }
    // Partly in the frame: a linear symbol cut across its bars by the left
    // or right edge, a 2-D symbol by any edge; 35 to 65 per cent of it
    // remains visible.
    o.moduleSize = rng.Uniform(1.6, 3.5) * sizeScale;
    o.rotation = linear ? rng.Uniform(-8, 8) : rng.Uniform(-30, 30);
    const double symbolW = (grid.Width() + 2.0 * grid.DefaultQuietZone()) * o.moduleSize;
    const double symbolH = (grid.TotalHeight() + 2.0 * grid.DefaultQuietZone()) * o.moduleSize;
    const auto [extentW, extentH] = TurnedExtent(symbolW, symbolH, o.rotation);
    const double shown = rng.Uniform(0.35, 0.65);
    // Edges 0 and 1 are left and right, 2 and 3 top and bottom. A linear symbol cut at the top or
    // bottom would still show all its bars and could be read.
    const int edge = linear ? rng.Int(0, 1) : rng.Int(0, 3);
    double cx = 0;
    double cy = 0;
    if (edge < 2) {
      // Puts the centre where just the share `shown` of the extent is inside. With an extent of
      // 200 and 0.35 shown, the left edge gives cx = -30: the symbol spans -130 to 70, and 70 of
      // 200 pixels are visible.
      cx = edge == 0 ? extentW * (shown - 0.5) : w - extentW * (shown - 0.5);
      // For a symbol higher than the frame both bounds become half its extent, so the range does
      // not turn round and the symbol starts at the top.
      cy = rng.Uniform(extentH / 2, std::max(extentH / 2, h - extentH / 2));
    } else {
      cy = edge == 2 ? extentH * (shown - 0.5) : h - extentH * (shown - 0.5);
      cx = rng.Uniform(extentW / 2, std::max(extentW / 2, w - extentW / 2));
    }
    o.centre = TPointF{cx, cy};
    testsupport::DrawGrid(bitmap, grid, o);
  }
}

// Builds a frame on which any read counts as wrong. The kind comes from the index, not from a
// draw, so the kinds are spread evenly.
TBuiltFrame BuildSymbolFree(const TFramePlan &plan, TRandom &rng) {
  QImage image(plan.width, plan.height, QImage::Format_RGB32);
  static const std::array<const char *, 6> kKinds{"text",  "texture",         "clutter",
                                                  "label", "blurred-symbols", "cut-symbols"};
  // The first 48 frames keep the four kinds they always had.
  const int kind = plan.index < 48 ? plan.index % 4 : 4 + plan.index % 2;
  // Drawn only for the two kinds with symbols; the other kinds use no draw here and never look at
  // the value.
  const int paper = kind >= 4 ? rng.Int(200, 240) : 0;
  if (kind == 0) {
    PaintDesk(image, rng);
    PaintPaperWithText(image, rng);
  } else if (kind == 1) {
    PaintTexture(image, rng);
  } else if (kind == 2) {
    PaintClutter(image, rng);
  } else if (kind == 3) {
    PaintLabel(image, rng);
  } else {
    PaintDesk(image, rng);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(image.rect().adjusted(plan.width / 20, plan.height / 20, -plan.width / 20,
                                     -plan.height / 20),
               GreyColor(paper));
    PaintTextBlock(p, rng, QRectF(image.rect()).adjusted(30, 20, -30, -20), rng.Int(10, 70));
  }
  // The symbols are drawn on the bitmap after the page is finished, so they cover the text beneath
  // them.
  TBitmap bitmap = BitmapFromQImage(image);
  if (kind >= 4)
    PaintUnreadableSymbols(bitmap, rng, kind == 4, paper);
  // This level takes the "camera" branch, which uses neither the kind nor the module size, so the
  // 0 and 1.0 have no effect.
  const TCamera camera = CameraFor(kNoSymbolLevel, 0, 1.0, rng);
  // The list of expected texts stays empty, also for the kinds that contain symbols: their texts
  // are not to be read.
  TManifestEntry entry;
  entry.group = kNoSymbolGroup;
  entry.format = "NONE";
  entry.level = kNoSymbolLevel;
  entry.params = std::string("backdrop=") + kKinds[static_cast<std::size_t>(kind)];
  return Finish(plan, bitmap, camera, rng.Next(), std::move(entry));
}

// A 200 x 100 rectangle turned by 30 degrees needs about 223 x 187. The absolute values make the
// direction and the quadrant irrelevant.
std::pair<double, double> TurnedExtent(double w, double h, double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  const double c = std::abs(std::cos(r));
  const double s = std::abs(std::sin(r));
  return {w * c + h * s, w * s + h * c};
}

// Builds a frame with one symbol. The sizes are settled first, then the symbol is placed, and only
// then the backdrop is painted and the symbol drawn over it, so that the camera effects treat both
// alike.
TBuiltFrame BuildSymbolFrame(const TFramePlan &plan, TRandom &rng) {
  TSymbolChoice choice = ChooseSymbol(plan.group, rng);
  const bool linear = testsupport::IsLinear(choice.symbology);
  const bool large = plan.width > 1000;
  // Hard frames come in three kinds: small modules, low contrast with heavy
  // blur, close-ups with very large modules.
  const int kind = plan.level == "hard" ? plan.index % 3 : -1;
  const bool closeUp = kind == 2;
  const double scale = large ? rng.Uniform(1.4, 2.4) : 1.0;

  // A close-up fills the width, so its height has to be kept low. An EAN-13 of 95 modules on 1920
  // pixels gets about 1920 x 0.95 / 101 = 18 pixels per module, and 30 modules are then about 540
  // of 1080 pixels. Higher bars would make the fit below shrink the modules.
  if (linear && closeUp)
    choice.encode.linearHeight = 30;
  const TModuleGrid grid =
      testsupport::EncodeSymbol(choice.symbology, choice.zintText, choice.encode);
  const int quiet = grid.DefaultQuietZone();
  const double modulesWide = grid.Width();
  const double modulesHigh = grid.TotalHeight();

  double module = 0;
  double rotation = 0;
  double perspective = 0; // corner displacement as a share of the symbol size
  int dark = 30;
  int light = 225;
  if (plan.level == "clean") {
    module = (linear ? rng.Uniform(2.0, 3.0) : rng.Uniform(3.5, 6.0)) * scale;
  } else if (plan.level == kNarrowLevel) {
    // The same narrow bars on both frame sizes: a small label far away.
    module = rng.Uniform(1.0, 1.4);
    rotation = rng.Chance(0.5) ? 0.0 : rng.Uniform(-4, 4);
    perspective = rng.Uniform(0.0, 0.02);
    dark = rng.Int(20, 60);
    light = rng.Int(180, 230);
  } else if (plan.level == "camera") {
    module = rng.Uniform(2.0, 4.0) * scale;
    rotation = linear             ? rng.Uniform(-12, 12)
               : rng.Chance(0.25) ? rng.Uniform(-180, 180)
                                  : rng.Uniform(-40, 40);
    perspective = rng.Uniform(0.0, 0.06);
    dark = rng.Int(25, 70);
    light = rng.Int(170, 230);
  } else if (kind == 0) {
    module = (linear ? rng.Uniform(1.3, 1.9) : rng.Uniform(1.6, 2.3)) * std::sqrt(scale);
    rotation = linear ? rng.Uniform(-20, 20) : rng.Uniform(-180, 180);
    perspective = rng.Uniform(0.0, 0.10);
    dark = rng.Int(60, 95);
    light = rng.Int(150, 190);
  } else if (kind == 1) {
    module = rng.Uniform(2.5, 4.0) * scale;
    rotation = linear ? rng.Uniform(-8, 8) : rng.Uniform(-180, 180);
    perspective = rng.Uniform(0.0, 0.08);
    // Dark and light are only 40 to 90 grey levels apart here, before the shading reduces that
    // further.
    dark = rng.Int(85, 110);
    light = rng.Int(150, 175);
  } else {
    rotation = linear ? rng.Uniform(-6, 6) : rng.Uniform(-10, 10);
    perspective = rng.Uniform(0.02, 0.12);
    dark = rng.Int(30, 80);
    light = rng.Int(170, 220);
    // The module follows from the frame: a linear symbol with 3 modules of margin on each side
    // takes 90 to 97 per cent of the width, a 2-D symbol 60 to 80 per cent of the height. For 21
    // modules at 70 per cent of 1080 that is 36 pixels each.
    module = linear ? plan.width * rng.Uniform(0.9, 0.97) / (modulesWide + 6)
                    : plan.height * rng.Uniform(0.6, 0.8) / modulesHigh;
  }
  // Keep the symbol and most of its quiet zone in the frame.
  const double quietShown = closeUp ? 3.0 : quiet;
  auto [extentW, extentH] = TurnedExtent((modulesWide + 2 * quietShown) * module,
                                         (modulesHigh + 2 * quietShown) * module, rotation);
  // Only ever shrinks. An extent of 800 x 300 on 640 x 480 gives 614.4 / 800 = 0.768, so a module
  // of 3 pixels becomes about 2.3. The extents grow in proportion to the module and can be scaled
  // along with it instead of computed again.
  const double fit = std::min({1.0, plan.width * 0.96 / extentW, plan.height * 0.96 / extentH});
  module *= fit;
  extentW *= fit;
  extentH *= fit;

  TRenderOptions o;
  o.moduleSize = module;
  o.rotation = rotation;
  o.antiAlias = true;
  o.dark = testsupport::Grey(static_cast<std::uint8_t>(dark));
  o.light = testsupport::Grey(static_cast<std::uint8_t>(light));
  // Uses 80 per cent of the free room: an extent of 400 on a width of 640 may move 96 pixels
  // either way. A symbol that fills the frame has no room and stays in the middle.
  const double roomX = std::max(0.0, (plan.width - extentW) / 2 * 0.8);
  const double roomY = std::max(0.0, (plan.height - extentH) / 2 * 0.8);
  o.centre = TPointF{plan.width / 2.0 + rng.Uniform(-roomX, roomX),
                     plan.height / 2.0 + rng.Uniform(-roomY, roomY)};
  // The shorter side sets the scale of the corner shifts. Measured by the width, a long linear
  // symbol would have its corners moved by more than its bars are high.
  const double symbolSize = std::min(modulesWide, modulesHigh) * module;
  for (TPointF &shift : o.cornerShift)
    shift = TPointF{rng.Uniform(-1, 1) * perspective * symbolSize,
                    rng.Uniform(-1, 1) * perspective * symbolSize};

  QImage backdrop(plan.width, plan.height, QImage::Format_RGB32);
  PaintDesk(backdrop, rng);
  std::string backdropName = "desk";
  if (plan.level != "clean") {
    // Values 0 and 3 leave the plain desk, so about half of the frames have it and a quarter each
    // get text or clutter. Clean frames skip this draw.
    const int choiceOfBackdrop = rng.Int(0, 3);
    if (choiceOfBackdrop == 1) {
      PaintPaperWithText(backdrop, rng);
      backdropName = "text";
    } else if (choiceOfBackdrop == 2) {
      PaintClutter(backdrop, rng);
      backdropName = "clutter";
    }
  }
  TBitmap bitmap = BitmapFromQImage(backdrop);
  testsupport::DrawGrid(bitmap, grid, o);

  // Takes the module after the fit, so that the blur of a close-up matches the size actually
  // drawn.
  const TCamera camera = CameraFor(plan.level, kind, module, rng);
  TManifestEntry entry;
  entry.group = plan.group;
  entry.format = choice.format;
  entry.level = plan.level;
  entry.expected = {choice.expected};
  static const std::array<const char *, 3> kHardKinds{"small", "lowcontrast", "closeup"};
  // Hard frames name their kind here and other frames their level. The module is the one after the
  // fit, while the modules field counts the bare grid without the quiet zone.
  entry.params = std::string("kind=") +
                 (kind >= 0 ? kHardKinds[static_cast<std::size_t>(kind)] : plan.level.c_str()) +
                 " modules=" + std::to_string(grid.Width()) + "x" +
                 std::to_string(static_cast<int>(modulesHigh)) + " module=" + Fixed(module) +
                 " rotation=" + Fixed(rotation) + " perspective=" + Fixed(perspective) +
                 " dark=" + std::to_string(dark) + " light=" + std::to_string(light) +
                 " backdrop=" + backdropName;
  return Finish(plan, bitmap, camera, rng.Next(), std::move(entry));
}

// ---- Several symbols in one frame --------------------------------------------

struct TPlaced {
  TSymbology symbology;
  std::string zintText;
  std::string expected;
  TEncodeOptions encode;
  double x; // centre
  double y;
  // Pixels per module.
  double module;
};

// The scene of a several-symbol frame: what is drawn where.
std::vector<TPlaced> MultiScene(const std::string &kind, TRandom &rng) {
  std::vector<TPlaced> scene;
  // Largest shift in pixels from the nominal place, small against the distances between the
  // symbols.
  const double jitter = 6.0;
  if (kind == "rack") {
    // A sample rack: 4 x 4 small Data Matrix symbols.
    const double module = rng.Uniform(2.8, 3.6);
    // Nominal centres run from 140 to 500 across and from 75 to 405 down. With the jitter,
    // neighbours stay at least 108 pixels apart across and 98 down.
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column) {
        const std::string text = "S" + Digits(rng, rng.Int(5, 8));
        scene.push_back({TSymbology::DataMatrix, text, text, {},
                         140.0 + 120.0 * column + rng.Uniform(-jitter, jitter),
                         75.0 + 110.0 * row + rng.Uniform(-jitter, jitter), module});
      }
  } else if (kind == "shelf") {
    // Two shelves of three EAN-13 price labels.
    const double module = rng.Uniform(1.6, 1.8);
    // Columns lie at 110, 320 and 530, rows at 125 and 355. At 1.8 pixels the 95 modules are 171
    // pixels wide, below the 198 left between centres when the jitter brings them closest.
    for (int i = 0; i < 6; ++i) {
      TPlaced p{TSymbology::Ean13, std::to_string(rng.Int(1, 9)) + Digits(rng, 11), "", {},
                110.0 + 210.0 * (i % 3) + rng.Uniform(-jitter, jitter),
                125.0 + 230.0 * (i / 3) + rng.Uniform(-jitter, jitter), module};
      p.encode.linearHeight = 35;
      // Set after construction because the printed number is derived from the digits drawn in the
      // initialiser.
      p.expected = MainDigits(p.symbology, p.zintText);
      scene.push_back(std::move(p));
    }
  } else if (kind == "label") {
    // A shipping label: Code 128, QR Code and Data Matrix.
    TPlaced code128{TSymbology::Code128, RandomFrom(rng, kUpperAlnum, rng.Int(8, 12)), "", {},
                    200, 90 + rng.Uniform(-jitter, jitter), 2.0};
    // Twelve characters take at most 167 modules, 334 pixels at 2 per module, so around x = 200
    // the bars stay between 33 and 367 and clear of the QR Code centred at 500.
    code128.encode.linearHeight = 30;
    code128.expected = code128.zintText;
    scene.push_back(std::move(code128));
    const std::string qr = "https://example.com/t/" + RandomFrom(rng, kAlnum, rng.Int(6, 14));
    scene.push_back({TSymbology::QrCode, qr, qr, {}, 500, 130 + rng.Uniform(-jitter, jitter),
                     rng.Uniform(3.0, 3.6)});
    const std::string dm = "LOT " + Digits(rng, 6);
    scene.push_back({TSymbology::DataMatrix, dm, dm, {}, 200 + rng.Uniform(-jitter, jitter), 340,
                     rng.Uniform(3.5, 4.5)});
  } else if (kind == "twins") {
    // The same QR Code twice.
    const std::string text = "https://example.com/" + RandomFrom(rng, kAlnum, rng.Int(4, 20));
    // One module size serves both copies. The text enters the scene twice and so appears twice in
    // the manifest, where a reader that reports it once has found one of two symbols.
    const double module = rng.Uniform(3.0, 4.0);
    for (const double x : {170.0, 470.0})
      scene.push_back({TSymbology::QrCode, text, text, {}, x + rng.Uniform(-jitter, jitter),
                       240 + rng.Uniform(-30, 30), module});
  } else {
    // A QR Code structured-append set of three or four parts.
    const int count = rng.Int(3, 4);
    const double module = rng.Uniform(3.0, 3.5);
    // Drawn once before the loop, since the parts of a set are recognised as belonging together by
    // the same parity.
    const std::string parity = std::to_string(rng.Int(0, 255));
    for (int i = 0; i < count; ++i) {
      // Three parts are centred at 120, 320 and 520, four at 100, 245, 390 and 535.
      TPlaced p{TSymbology::QrCode, RandomFrom(rng, kUpperAlnum, rng.Int(8, 16)), "", {},
                (count == 3 ? 120.0 + 200.0 * i : 100.0 + 145.0 * i), 240, module};
      p.expected = p.zintText;
      // Parts are numbered from 1, in the order they stand from left to right.
      p.encode.structuredAppend = testsupport::TStructuredAppend{i + 1, count, parity};
      scene.push_back(std::move(p));
    }
  }
  return scene;
}

// The plan's level holds the scene kind here. Dark and light are drawn once for the whole frame,
// as if all symbols came from one printer, while each symbol has its own slight turn.
TBuiltFrame BuildMultiFrame(const TFramePlan &plan, TRandom &rng) {
  const std::vector<TPlaced> scene = MultiScene(plan.level, rng);
  QImage backdrop(plan.width, plan.height, QImage::Format_RGB32);
  PaintDesk(backdrop, rng);
  TBitmap bitmap = BitmapFromQImage(backdrop);
  const int dark = rng.Int(25, 60);
  const int light = rng.Int(190, 230);
  TManifestEntry entry;
  for (const TPlaced &p : scene) {
    TRenderOptions o;
    o.moduleSize = p.module;
    o.rotation = rng.Uniform(-4, 4);
    o.antiAlias = true;
    o.dark = testsupport::Grey(static_cast<std::uint8_t>(dark));
    o.light = testsupport::Grey(static_cast<std::uint8_t>(light));
    o.centre = TPointF{p.x, p.y};
    testsupport::DrawGrid(bitmap, testsupport::EncodeSymbol(p.symbology, p.zintText, p.encode), o);
    // Keeps the order of the scene. For a structured-append set this matters, because the scoring
    // recognises the set's message as the listed texts one after the other.
    entry.expected.push_back(p.expected);
  }
  // Filled by hand instead of through CameraFor: mild effects, with motion and JPEG quality left
  // at 0, so these frames are always PNG files.
  TCamera camera;
  camera.shading = rng.Uniform(0.05, 0.25);
  camera.shadingAngle = rng.Uniform(0, 360);
  camera.blur = rng.Uniform(0.5, 0.8);
  camera.noise = rng.Uniform(1.5, 3.5);
  entry.group = kMultiGroup;
  entry.format = "MULTI";
  entry.level = plan.level;
  entry.params = "kind=" + plan.level + " symbols=" + std::to_string(scene.size()) +
                 " dark=" + std::to_string(dark) + " light=" + std::to_string(light);
  return Finish(plan, bitmap, camera, rng.Next(), std::move(entry));
}

} // namespace

// Starts a fresh sequence for each call, so the same plan makes the same draws however many frames
// were built before. The two special groups must be caught first, since ChooseSymbol throws for
// names it does not know. Exceptions from encoding pass through to the caller.
TBuiltFrame BuildFrame(const TFramePlan &plan) {
  TRandom rng(SeedOf(plan));
  if (plan.group == kNoSymbolGroup)
    return BuildSymbolFree(plan, rng);
  if (plan.group == kMultiGroup)
    return BuildMultiFrame(plan, rng);
  return BuildSymbolFrame(plan, rng);
}

} // namespace ruvqr::bench
