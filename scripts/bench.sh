#!/usr/bin/env bash
# Reruns the comparison of the engine with ZBar and libdmtx from scratch:
# installs what is missing, builds, generates the synthetic corpus, measures
# it (and the photo collection when it is there), writes the CSV files, the
# Markdown tables and the charts.
#
#   scripts/bench.sh [--reps N] [--frames N] [--dmtx-timeout MS]
#                    [--real DIR | --no-real] [--out DIR] [--keep-corpus]
#                    [--jobs N]
#
# Defaults: 3 repetitions, 30 frames per symbology and level, libdmtx 1000 ms
# per frame, photos from ../shared/corpus/real when present, results in
# docs/benchmarks/. The corpus goes to build/default/corpus (never committed);
# --keep-corpus measures the corpus already there instead of drawing it again
# (the same generator draws the same files). --jobs sets the comparison's
# worker threads (default: one per core); with one, no other reader shares the
# processor's caches with the one being timed.
# Runs under `nice`; on a shared machine the processor times it reports stay
# meaningful, the wall times less so.
set -euo pipefail
cd "$(dirname "$0")/.."

reps=3
frames=30
dmtx_timeout=1000
real_dir="../shared/corpus/real"
out="docs/benchmarks"
keep_corpus=0
jobs="$(nproc)"
while [ $# -gt 0 ]; do
  case "$1" in
  --reps) reps="$2"; shift 2 ;;
  --frames) frames="$2"; shift 2 ;;
  --dmtx-timeout) dmtx_timeout="$2"; shift 2 ;;
  --real) real_dir="$2"; shift 2 ;;
  --no-real) real_dir=""; shift ;;
  --out) out="$2"; shift 2 ;;
  --keep-corpus) keep_corpus=1; shift ;;
  --jobs) jobs="$2"; shift 2 ;;
  *) echo "usage: scripts/bench.sh [--reps N] [--frames N] [--dmtx-timeout MS] [--real DIR | --no-real] [--out DIR] [--keep-corpus] [--jobs N]" >&2; exit 2 ;;
  esac
done

bash scripts/deps.sh
# Charts only: not needed by the build or the tests.
if ! command -v gnuplot >/dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends gnuplot-nox >/dev/null ||
    { $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq &&
      $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends gnuplot-nox >/dev/null; }
fi

build=build/default
[ -f "$build/CMakeCache.txt" ] || cmake --preset default
nice cmake --build "$build" -j "$(nproc)" --target ruvqr_make_corpus ruvqr_compare

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"

corpus="$build/corpus"
if [ "$keep_corpus" -eq 0 ] || [ ! -f "$corpus/manifest.tsv" ]; then
  rm -rf "$corpus"
  nice "$build/bench/corpus/ruvqr_make_corpus" --out "$corpus" --frames "$frames" -j "$(nproc)"
fi

mkdir -p "$out"
# Worker threads for the comparison: each measures its own processor time.
nice "$build/bench/compare/ruvqr_compare" --manifest "$corpus/manifest.tsv" --set synthetic \
  --out "$out" --reps "$reps" --dmtx-timeout "$dmtx_timeout" -j "$jobs" | tee "$out/synthetic_console.txt"
if [ -n "$real_dir" ] && [ -f "$real_dir/MANIFEST.tsv" ]; then
  # Only the numbers leave the photo folder, never the photos.
  nice "$build/bench/compare/ruvqr_compare" --manifest "$real_dir/MANIFEST.tsv" --set real --photos \
    --out "$out" --reps "$reps" --dmtx-timeout "$dmtx_timeout" -j "$jobs" | tee "$out/real_console.txt"
fi
# Per-frame files are large and name every file: they stay in the build folder.
mv -f "$out"/*_frames.csv "$build/" 2>/dev/null || true
bash bench/plot_benchmarks.sh "$out"
{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores"
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "compiler: $(c++ --version | head -1)"
  echo "zbar: $(pkg-config --modversion zbar), libdmtx: $(pkg-config --modversion libdmtx)"
  echo "options: --reps $reps --frames $frames --dmtx-timeout $dmtx_timeout, $jobs worker threads"
} >"$out/machine.txt"
# The generated tables replace the blocks between their markers in the report.
doc=docs/BENCHMARKS.md
if [ -f "$doc" ]; then
  for tables in "$out"/*_tables.md; do
    [ -e "$tables" ] || continue
    name="$(basename "$tables" .md)"
    awk -v name="$name" -v file="$tables" '
      $0 == "<!-- BEGIN " name " -->" { print; while ((getline line < file) > 0) print line; skip = 1; next }
      $0 == "<!-- END " name " -->" { skip = 0 }
      !skip { print }' "$doc" >"$doc.tmp" && mv "$doc.tmp" "$doc"
  done
fi
echo "bench.sh: results in $out/ (per-frame CSV files in $build/)"
