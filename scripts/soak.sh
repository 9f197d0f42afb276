#!/usr/bin/env bash
# Long run of the window: plays a looped 640 x 480 MJPEG video of changing QR
# codes as a --source camera for MINUTES (default 120), samples the process
# every 10 s (resident memory, threads, open file descriptors, CPU time) and
# prints, after a warm-up of 10 minutes (half the run when it is shorter than
# 20 minutes):
#   - the growth of resident memory per hour: the least-squares slope of each
#     minute's lowest sample after the warm-up (frames in flight lift single
#     samples by a megabyte or so), and the slope of every sample,
#   - threads and file descriptors in the first and the last 10 minutes after
#     the warm-up,
#   - scans started, finished and skipped (a tick while every worker is busy),
#     result rows, preview ticks and the preview tick median in the first and
#     the last 10 minutes (halves of a run shorter than 20 minutes).
# Ends with status 1 when a target is missed: growth of 1 MB per hour or more,
# more threads or descriptors at the end than after the warm-up, a scan
# started but never finished, a preview tick median that moved by more than
# 10 % (and 2 ms), or a window that does not close cleanly.
#   scripts/soak.sh [minutes] [build-dir]
# SOAK_LOG_DIR=DIR keeps the samples (samples.csv), the window's log and the
# report in DIR (otherwise a temporary folder that is removed at the end).
# SOAK_CODES=N plays N codes instead of 12 (1: the same text all the time, so
# no row is added after the first).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-120}"
build="${2:-build/default}"
app="$build/app/ruvwebcamqr"
case "$minutes" in
  '' | *[!0-9]*) echo "soak.sh: minutes must be a whole number, not '$minutes'" >&2; exit 2 ;;
esac
[ "$minutes" -ge 2 ] || { echo "soak.sh: run at least 2 minutes" >&2; exit 2; }
[ -x "$app" ] || { echo "soak.sh: $app is not built" >&2; exit 2; }
for tool in qrencode gst-launch-1.0 python3; do
  command -v "$tool" >/dev/null || { echo "soak.sh: $tool is missing (scripts/deps.sh installs it)" >&2; exit 2; }
done

work="$(mktemp -d)"
logdir="${SOAK_LOG_DIR:-$work}"
mkdir -p "$logdir"
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mkdir -m 700 "$work/runtime"

# Twelve codes, one second each, as a 640 x 480, 30 fps Motion-JPEG AVI: every
# second a new text reaches the result list, so rows keep being added.
codes="${SOAK_CODES:-12}"
case "$codes" in
  '' | *[!0-9]* | 0) echo "soak.sh: SOAK_CODES must be a number from 1, not '$codes'" >&2; exit 2 ;;
esac
for i in $(seq 0 $((codes - 1))); do
  qrencode -o "$work/code$i.png" -s 6 -m 14 "RuvWebCamQR soak, code $i of $codes"
done
gst-launch-1.0 -q multifilesrc location="$work/code%d.png" index=0 stop-index=$((codes - 1)) \
    caps="image/png,framerate=1/1" ! pngdec ! videoconvert ! videoscale \
  ! video/x-raw,width=640,height=480,pixel-aspect-ratio=1/1 ! videorate \
  ! video/x-raw,framerate=30/1 ! jpegenc quality=90 ! avimux \
  ! filesink location="$work/codes.avi"

export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export QT_LOGGING_RULES="ruvqr.timing.debug=true"
# Seconds since the start in front of every line, for the tick medians.
export QT_MESSAGE_PATTERN="%{time process} %{if-category}%{category}: %{endif}%{message}"
"$app" --source "$work/codes.avi" 2>"$logdir/window.log" &
pid=$!

samples="$logdir/samples.csv"
echo "seconds,rss_kb,threads,fds,cpu_s" >"$samples"
ticks_per_s="$(getconf CLK_TCK)"
start="$(date +%s)"
end=$((start + minutes * 60))
while :; do
  now="$(date +%s)"
  [ "$now" -lt "$end" ] || break
  kill -0 "$pid" 2>/dev/null || { echo "soak.sh: the window ended by itself after $((now - start)) s" >&2; break; }
  rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)"
  threads="$(awk '/^Threads:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)"
  fds="$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)"
  # Fields 14 and 15 of /proc/PID/stat (after the parenthesised name): user and system time.
  cpu="$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | awk -v hz="$ticks_per_s" '{printf "%.2f", ($12 + $13) / hz}' || true)"
  [ -n "$rss" ] && echo "$((now - start)),$rss,$threads,$fds,$cpu" >>"$samples"
  sleep $((10 - ($(date +%s) - now) % 10))
done

status=0
closed=yes
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"
  for _ in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "soak.sh: the window did not close within 30 s of SIGTERM" >&2
    closed=no
    kill -KILL "$pid"
  fi
fi
wait "$pid" || { echo "soak.sh: the window exited with status $?" >&2; closed=no; }
pid=

python3 - "$samples" "$logdir/window.log" "$minutes" "$closed" <<'PY' | tee "$logdir/report.txt" || status=1
import csv, statistics, sys

samples_file, log_file, minutes, closed = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
rows = [{k: float(v) for k, v in r.items()} for r in csv.DictReader(open(samples_file))]
warm_up = min(600, minutes * 30)   # seconds
window = min(600, (minutes * 60 - warm_up) / 2)
after = [r for r in rows if r["seconds"] >= warm_up]
failures = []
if len(after) < 3:
    print("soak.sh: too few samples after the warm-up", file=sys.stderr)
    sys.exit(1)

def slope(points):
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / sxx if sxx else 0.0

first = [r for r in after if r["seconds"] < warm_up + window]
last = [r for r in after if r["seconds"] >= after[-1]["seconds"] - window]
run_s = rows[-1]["seconds"]
print(f"soak run of {run_s / 60:.1f} min, warm-up {warm_up / 60:.0f} min, {len(rows)} samples every 10 s")
# A sample taken while frames are in flight (each its own mapping of about
# 1 MB) lies above the memory the program keeps; the least of each minute's
# samples is that floor, and a leak raises it.
floors = {}
for r in after:
    minute = int((r["seconds"] - warm_up) // 60)
    floors[minute] = min(floors.get(minute, (r["seconds"], r["rss_kb"])), (r["seconds"], r["rss_kb"]),
                         key=lambda p: p[1])
floor_points = [(t / 3600, kb / 1024) for t, kb in floors.values()]
growth = slope(floor_points) if len(floor_points) >= 3 else slope([(r["seconds"] / 3600, r["rss_kb"] / 1024) for r in after])
raw_growth = slope([(r["seconds"] / 3600, r["rss_kb"] / 1024) for r in after])
print(f"resident memory      {rows[0]['rss_kb'] / 1024:.1f} MB at start, {after[0]['rss_kb'] / 1024:.1f} MB"
      f" after the warm-up, {after[-1]['rss_kb'] / 1024:.1f} MB at the end (max {max(r['rss_kb'] for r in rows) / 1024:.1f} MB)")
print(f"floor (least of each minute) {floor_points[0][1]:.2f} MB after the warm-up, {floor_points[-1][1]:.2f} MB at the end")
print(f"growth after warm-up {growth:+.2f} MB per hour (slope of the minute floors), "
      f"{raw_growth:+.2f} MB per hour (slope of every sample)")
if growth >= 1.0:
    failures.append("resident memory grows by 1 MB per hour or more")
for key, name in (("threads", "threads"), ("fds", "file descriptors")):
    a = [int(r[key]) for r in first]
    b = [int(r[key]) for r in last]
    print(f"{name:20s} first {window / 60:.0f} min after warm-up {min(a)}-{max(a)}, last {window / 60:.0f} min {min(b)}-{max(b)}")
    if max(b) > max(a):
        failures.append(f"more {name} at the end than after the warm-up")
cpu = rows[-1]["cpu_s"] - after[0]["cpu_s"]
print(f"CPU time             {rows[-1]['cpu_s']:.0f} s in all, {100 * cpu / (rows[-1]['seconds'] - after[0]['seconds']):.1f} % of one core after the warm-up")

ticks, counts, result_rows, repeats = [], {}, 0, 0
for line in open(log_file, encoding="utf-8", errors="replace"):
    parts = line.split()
    if len(parts) < 3 or parts[1] != "ruvqr.timing:":
        continue
    if parts[2] == "preview-tick" and len(parts) == 4:
        ticks.append((float(parts[0]), float(parts[3])))
    elif parts[2] == "scan-row":
        result_rows += 1
    elif parts[2] == "scan-repeat":
        repeats += 1
    elif parts[2] == "scan-counts":
        counts = dict(p.split("=", 1) for p in parts[3:] if "=" in p)
started, finished = int(counts.get("started", -1)), int(counts.get("finished", -2))
print(f"scans                started {started}, finished {finished} (of them ended by an engine error"
      f" {counts.get('failed', '?')}), ticks skipped while every worker was busy {counts.get('skipped', '?')}")
print(f"results              {result_rows} new rows, {repeats} repeats")
if not counts:
    failures.append("the window did not report its scan counts at shutdown")
elif started != finished:
    failures.append("scans were started but never finished")
if started <= 0 or result_rows == 0:
    failures.append("nothing was scanned or read")
t0 = ticks[0][0] if ticks else 0
tend = ticks[-1][0] if ticks else 0
span = min(600, (tend - t0) / 2)
head = [v for t, v in ticks if t < t0 + span]
tail = [v for t, v in ticks if t >= tend - span]
if head and tail:
    mh, mt = statistics.median(head), statistics.median(tail)
    print(f"preview ticks        {len(ticks)}; median interval {mh:.2f} ms in the first {span / 60:.0f} min,"
          f" {mt:.2f} ms in the last {span / 60:.0f} min")
    if abs(mt - mh) > max(2.0, 0.1 * mh):
        failures.append("the preview tick median moved")
else:
    failures.append("no preview ticks were logged")
if closed != "yes":
    failures.append("the window did not close cleanly")
for f in failures:
    print(f"MISSED: {f}")
print("all targets met" if not failures else f"{len(failures)} target(s) missed")
sys.exit(1 if failures else 0)
PY
exit "$status"
