#!/usr/bin/env bash
# Measured run of the window: plays a looped MJPEG video of changing QR codes
# as a --source camera for a while (default 60 s) and reports the preview tick
# interval and the scan latency (frame grab on the main thread to the result
# reaching the list), median and 95th percentile.
#   scripts/measure_window.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
seconds="${2:-60}"
app="$build/app/ruvwebcamqr"
[ -x "$app" ] || { echo "measure_window.sh: $app is not built" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# Ten codes, one second each, as a 640 x 480, 30 fps Motion-JPEG AVI.
for i in $(seq 0 9); do
  qrencode -o "$work/code$i.png" -s 6 -m 14 "RuvWebCamQR measured run, code $i"
done
gst-launch-1.0 -q multifilesrc location="$work/code%d.png" index=0 stop-index=9 \
    caps="image/png,framerate=1/1" ! pngdec ! videoconvert ! videoscale \
  ! video/x-raw,width=640,height=480,pixel-aspect-ratio=1/1 ! videorate \
  ! video/x-raw,framerate=30/1 ! jpegenc quality=90 ! avimux \
  ! filesink location="$work/codes.avi"

export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export QT_LOGGING_RULES="ruvqr.timing.debug=true"
"$app" --source "$work/codes.avi" 2>"$work/log" &
pid=$!
sleep "$seconds"
kill -TERM "$pid"
wait "$pid"

python3 - "$work/log" "$seconds" <<'PY'
import statistics, sys
ticks, rows, repeats = [], [], []
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    parts = line.split()
    if len(parts) != 3 or parts[0] != "ruvqr.timing:":
        continue
    value = float(parts[2])
    {"preview-tick": ticks, "scan-row": rows, "scan-repeat": repeats}.get(parts[1], []).append(value)

def report(name, values):
    if not values:
        print(f"{name:28s} no samples")
        return
    values = sorted(values)
    p95 = values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))]
    print(f"{name:28s} n={len(values):5d}  median={statistics.median(values):8.2f} ms"
          f"  p95={p95:8.2f} ms  max={values[-1]:8.2f} ms")

print(f"measured run of {sys.argv[2]} s")
report("preview tick interval", ticks)
report("scan latency, new row", rows)
report("scan latency, repeat", repeats)
report("scan latency, all results", rows + repeats)
PY
