#!/usr/bin/env bash
# Opens, scans with and closes the real window again and again with a
# PipeWire camera, both the V4L2 and the PipeWire device providers installed,
# and counts the runs that did not end cleanly (a crash at close ends with
# status 134 or 139; a clean close, by SIGTERM as by the close button, with 0).
#
#   scripts/pipewire-close-cycles.sh [RUNS] [SECONDS] [BUILD-DIR]
#       RUNS open-scan-close cycles (default 50) of SECONDS each (default 12)
#       with build/default's ruvwebcamqr, inside a private PipeWire session.
# Prints one line per run and a summary; exits with 1 when a run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-50}"
seconds="${2:-12}"
build="${3:-build/default}"
program="$PWD/$build/app/ruvwebcamqr"
[ -x "$program" ] || { echo "build $program first" >&2; exit 2; }

if [ -z "${RUVQR_PIPEWIRE_SESSION:-}" ]; then
  exec bash scripts/pipewire-session.sh run -- bash "$0" "$runs" "$seconds" "$build"
fi

work="$(mktemp -d)"
trap 'kill "${camera:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
# A 640 x 480 picture with the code in its centre, where the window scans.
qrencode -o "$work/small.png" -s 4 -m 4 "PIPEWIRE-CYCLE" || { echo "qrencode is missing" >&2; exit 2; }
timeout 30 gst-launch-1.0 -q filesrc location="$work/small.png" ! pngdec ! videoconvert \
  ! videobox autocrop=true fill=white ! video/x-raw,width=640,height=480 ! videoconvert \
  ! pngenc ! filesink location="$work/code.png"
bash scripts/pipewire-session.sh publish RuvCycleCam "$work/code.png" &
camera=$!
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# The scan timing log says when a code was read.
export QT_LOGGING_RULES="ruvqr.timing.debug=true"

failed=0
unread=0
for ((run = 1; run <= runs; run++)); do
  export XDG_CONFIG_HOME="$work/config-$run"
  mkdir -p "$XDG_CONFIG_HOME"
  "$program" >"$work/out.log" 2>"$work/err.log" &
  pid=$!
  sleep "$seconds"
  kill -TERM "$pid" 2>/dev/null || true
  status=0
  if ! timeout 30 tail --pid="$pid" -f /dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" || status=$?
  reads=$(grep -c "scan-row\|scan-repeat" "$work/err.log" || true)
  line="run $run: exit status $status, codes read $reads"
  if [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    line+=" FAILED: $(grep -v "scan-\|preview-tick" "$work/err.log" | tail -3 | tr '\n' ' ')"
  fi
  [ "$reads" -gt 0 ] || unread=$((unread + 1))
  echo "$line"
done
echo "runs: $runs, failed: $failed, runs without a read: $unread"
[ "$failed" -eq 0 ]
