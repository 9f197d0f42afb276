#!/usr/bin/env bash
# Takes docs/screenshot.png: the window under Xvfb reading a QR code from a
# --source image, after the code has been decoded into the result list.
#   scripts/screenshot.sh [build-dir]     (default: build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
app="$build/app/ruvwebcamqr"
[ -x "$app" ] || { echo "screenshot.sh: $app is not built" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
# A wide quiet zone keeps the whole symbol inside the scanned centre square.
qrencode -o "$work/QR sample.png" -s 7 -m 16 "https://example.org/RuvWebCamQR"

export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" -geometry 784x562+0+0 --source "$2" &
  pid=$!
  sleep 5
  gst-launch-1.0 -q ximagesrc startx=0 starty=0 endx=783 endy=561 num-buffers=1 use-damage=false \
    ! videoconvert ! pngenc ! filesink location="$3"
  kill -TERM "$pid"
  wait "$pid"
' _ "$app" "$work/QR sample.png" "$PWD/docs/screenshot.png"
echo "docs/screenshot.png written"
