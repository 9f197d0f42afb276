#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh         RelWithDebInfo build (preset "default"), then the
#                           concurrency tests under ThreadSanitizer (preset "tsan")
#   scripts/test.sh asan    AddressSanitizer + UBSan build (preset "asan")
#   scripts/test.sh tsan    the ThreadSanitizer part alone
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

bash scripts/deps.sh

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
if [ "$preset" = asan ]; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
fi

# The engine and the concurrent-scan test under ThreadSanitizer: a small
# build of its own (no window, no command line), a minute or two.
run_tsan() {
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp}"
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "$(nproc)"
  ctest --preset tsan
}

if [ "$preset" = tsan ]; then
  run_tsan
  exit
fi

cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
if [ "$preset" = asan ]; then
  # LeakSanitizer's exit-time scan stops every thread with ptrace; now and
  # then it crashes itself ("Tracer caught signal 11") while a GStreamer
  # thread is ending, after every test has passed. Only the tests that start
  # GStreamer (label "gstreamer") get one more run; any other test must pass
  # the first time, so that a race in the engine cannot hide behind a retry.
  status=0
  ctest --preset "$preset" -LE gstreamer || status=1
  ctest --preset "$preset" -L gstreamer --repeat until-pass:2 || status=1
  exit "$status"
fi
# The PipeWire window test waits on real-time events of a private PipeWire
# session (a device listing every 1.5 s, the "unplugged" notice within 20 s).
# The notice it used to miss now and then was the window's own fault (a scan
# under way as the camera went replaced it; fixed). It still gets up to two
# more runs: on a loaded machine the test program has crashed a few times in
# a couple of hundred runs inside GStreamer's PipeWire capture (videoconvert
# reading a frame of the camera that had just gone). Every other test must
# pass the first time.
status=0
ctest --preset "$preset" -LE pipewire || status=1
ctest --preset "$preset" -L pipewire --repeat until-pass:3 || status=1
[ "$status" -eq 0 ] || exit "$status"
run_tsan
