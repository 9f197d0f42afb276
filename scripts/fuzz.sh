#!/usr/bin/env bash
# Runs one libFuzzer target for a while (preset "fuzz": clang-14, ASan + UBSan):
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
# TARGET is one of: scan scan_small qr_detector dm_detector qr_bitstream
# dm_bitstream reedsolomon inifile imageloader
#
# The saved corpus fuzz/corpus/TARGET/ seeds the run and is not written to;
# new inputs go to build/fuzz/corpus/TARGET/. A crash, leak, timeout or
# out-of-memory input is written to build/fuzz/artifacts/TARGET/ and ends the
# run; keep it in fuzz/corpus/TARGET/ once it is fixed (the fuzz_replay tests
# replay that folder in every build). Options given after SECONDS override
# the defaults below (e.g. -jobs=2, -timeout=5).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
target="$1"
seconds="$2"
shift 2

bash scripts/deps.sh fuzz
[ -f build/fuzz/CMakeCache.txt ] || cmake --preset fuzz >/dev/null
nice cmake --build --preset fuzz --target "fuzz_$target"

work="build/fuzz/corpus/$target"
artifacts="build/fuzz/artifacts/$target/"
mkdir -p "$work" "$artifacts"

case "$target" in
  scan) limits=(-max_len=16384 -timeout=60) ;;
  # A 256 x 256 picture of grey bytes after the 4-byte header.
  scan_small) limits=(-max_len=65540 -timeout=10) ;;
  # A 256 x 256 bit matrix after the 3-byte header.
  qr_detector | dm_detector) limits=(-max_len=8195 -timeout=10) ;;
  imageloader) limits=(-max_len=65536 -timeout=30) ;;
  *) limits=(-max_len=4096 -timeout=10) ;;
esac

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
exec nice "build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts" -print_final_stats=1 "${limits[@]}" "$@" "$work" "fuzz/corpus/$target"
