#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh         RelWithDebInfo build (preset "default")
#   scripts/test.sh asan    AddressSanitizer + UBSan build (preset "asan")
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

cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
if [ "$preset" = asan ]; then
  # LeakSanitizer's exit-time scan stops every thread with ptrace; now and
  # then it crashes itself ("Tracer caught signal 11") while a GStreamer
  # thread is ending, after every test has passed. Such a test gets one
  # more run; a test that fails twice fails the run.
  ctest --preset "$preset" --repeat until-pass:2
else
  ctest --preset "$preset"
fi
