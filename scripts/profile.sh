#!/usr/bin/env bash
# Where the engine's time goes, stage by stage: runs ruvqr-scan over
# benchmark frames under valgrind's callgrind (instruction counts: the same
# on any machine and under any load) and prints, for each stage of a scan,
# its share of the instructions spent inside TScanManager::Scan.
#
#   scripts/profile.sh [--hints cli|window] [--crop] [--group NAME] [--frames N]
#                      [--build DIR] [--keep FILE] [FILE...]
#
# --hints cli     ruvqr-scan's default, TRY_HARDER (the default here)
# --hints window  the window's TRY_HARDER + TRY_HARDER_WITHOUT_ROTATION
# --crop          the window's centre square only (--crop-center)
# --group NAME    frames of this manifest group (NONE: symbol-free, the
#                 default; QR_CODE, CODE_128, ...); ALL for every group
# --frames N      at most N frames (default 12), 640 x 480 ones only
# --keep FILE     keeps callgrind's output (for callgrind_annotate or
#                 kcachegrind)
# FILE...         these images instead of corpus frames
#
# The frames come from the synthetic corpus in <build>/corpus (see
# scripts/bench.sh; made here when missing). Stages overlap where one calls
# another (a reader's retries include its row decoding): each line is the
# inclusive share of that stage.
set -euo pipefail
cd "$(dirname "$0")/.."

hints=cli
crop=0
group=NONE
frames=12
build=build/default
keep=""
files=()
while [ $# -gt 0 ]; do
  case "$1" in
  --hints) hints="$2"; shift 2 ;;
  --crop) crop=1; shift ;;
  --group) group="$2"; shift 2 ;;
  --frames) frames="$2"; shift 2 ;;
  --build) build="$2"; shift 2 ;;
  --keep) keep="$2"; shift 2 ;;
  -h | --help) sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  -*) echo "profile.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  *) files+=("$1"); shift ;;
  esac
done
case "$hints" in
cli) hint_args=() ;;
window) hint_args=(--no-rotate) ;;
*) echo "profile.sh: --hints takes cli or window, not '$hints'" >&2; exit 2 ;;
esac
[[ "$frames" =~ ^[0-9]+$ ]] && [ "$frames" -gt 0 ] ||
  { echo "profile.sh: --frames takes a positive number, not '$frames'" >&2; exit 2; }
for tool in valgrind callgrind_annotate; do
  command -v "$tool" >/dev/null ||
    { echo "profile.sh: $tool is missing (Debian package valgrind)" >&2; exit 1; }
done

scan="$build/cli/ruvqr-scan"
if [ ! -x "$scan" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake --preset default >/dev/null
  nice cmake --build "$build" -j "$(nproc)" --target ruvqr-scan
fi

if [ ${#files[@]} -eq 0 ]; then
  corpus="$build/corpus"
  if [ ! -f "$corpus/manifest.tsv" ]; then
    nice cmake --build "$build" -j "$(nproc)" --target ruvqr_make_corpus
    nice "$build/bench/corpus/ruvqr_make_corpus" --out "$corpus" --frames 6 -j "$(nproc)"
  fi
  # manifest.tsv: file, group, format, level, size, ...; a header line first.
  mapfile -t files < <(awk -F'\t' -v g="$group" -v dir="$corpus" -v n="$frames" \
    'NR > 1 && (g == "ALL" || $2 == g) && $5 == "640x480" && count < n { print dir "/" $1; ++count }' \
    "$corpus/manifest.tsv")
  [ ${#files[@]} -gt 0 ] ||
    { echo "profile.sh: no 640 x 480 frames of group '$group' in $corpus/manifest.tsv" >&2; exit 1; }
fi

out="$(mktemp)"
trap 'rm -f "$out" "$out.txt"' EXIT
crop_args=()
[ "$crop" -eq 1 ] && crop_args=(--crop-center)
echo "profile: ${#files[@]} frames, hints $hints$([ "$crop" -eq 1 ] && echo ", centre square")" >&2
# Only what happens inside a scan counts: not loading the files.
valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='ruvqr::TScanManager::Scan*' \
  "$scan" -j 1 -q "${hint_args[@]}" "${crop_args[@]}" "${files[@]}" >/dev/null 2>"$out.txt" || true
[ -s "$out" ] || { cat "$out.txt" >&2; echo "profile.sh: callgrind wrote nothing" >&2; exit 1; }
[ -n "$keep" ] && cp "$out" "$keep"

callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null | awk -v frames="${#files[@]}" '
  # Stage name, then the function-name pattern whose inclusive cost it takes
  # (the first function of the profile that matches).
  BEGIN {
    n = 0
    s[++n] = "whole scan";                       p[n] = "TScanManager::Scan\\("
    s[++n] = "luminance from the bitmap";        p[n] = "RGBLuminanceSource::CreateFromBitmap"
    s[++n] = "hybrid binarizer matrix";          p[n] = "THybridBinarizer::BlackMatrix"
    s[++n] = "binarizer rows";                   p[n] = "Binarizer::GetBlackRow"
    s[++n] = "QR Code reader";                   p[n] = "QrCode::TQRCodeReader::decode\\("
    s[++n] = "  QR finder pattern search";       p[n] = "FinderPatternFinder::find\\("
    s[++n] = "Data Matrix reader";               p[n] = "Datamatrix::TDataMatrixReader::decode\\("
    s[++n] = "  Data Matrix area search";        p[n] = "TComponentDetector::visit"
    s[++n] = "  Data Matrix traced Ls";          p[n] = "Internal::tracedLs"
    s[++n] = "linear readers, both passes";      p[n] = "OneD::TOneDReader::decodePass"
    s[++n] = "linear retries";                   p[n] = "OneD::TOneDReader::decodeRetries"
    s[++n] = "  image turned 90 degrees";        p[n] = "TBinaryBitmap::rotateCounterClockwise"
    s[++n] = "  edge-binarized rows";            p[n] = "TEdgeRowBinarizer::binarize"
    s[++n] = "  slanted lines (every reader)";   p[n] = "TSlantedLineScan::scan\\(\\)"
    s[++n] = "linear last look (averaged rows)"; p[n] = "TAveragedRowScan::scan\\(\\)"
    s[++n] = "  where bars stand";               p[n] = "TBarStretchFinder::find"
    s[++n] = "Code 128 rows";                    p[n] = "TCode128Reader::decodeRow"
    s[++n] = "Code 39 rows";                     p[n] = "TCode39Reader::decodeRow"
    s[++n] = "Code 93 rows";                     p[n] = "TCode93Reader::decodeRow"
    s[++n] = "ITF rows";                         p[n] = "TITFReader::decodeRow"
    s[++n] = "UPC/EAN rows (4 readers)";         p[n] = "TUPCEANReader::decodeRow"
    s[++n] = "reduced-scale retries";            p[n] = "TDownscaledLuminanceSource::TDownscaledLuminanceSource"
    s[++n] = "local-average binarizer";          p[n] = "TLocalAverageBinarizer::BlackMatrix"
    s[++n] = "local-extremes binarizer";         p[n] = "TLocalExtremesBinarizer::BlackMatrix"
  }
  /^ *[0-9,]+ / {
    cost = $1; gsub(",", "", cost)
    line = $0
    for (i = 1; i <= n; ++i)
      if (!(i in found) && line ~ p[i]) { found[i] = cost + 0 }
  }
  END {
    total = found[1]
    if (total <= 0) { print "profile.sh: no scan in the profile" > "/dev/stderr"; exit 1 }
    printf "%-32s %14s %7s\n", "stage (inclusive)", "Ir per frame", "share"
    for (i = 1; i <= n; ++i) {
      c = (i in found) ? found[i] : 0
      printf "%-32s %14.0f %6.1f%%\n", s[i], c / frames, 100.0 * c / total
    }
  }'
