#!/usr/bin/env bash
# A private PipeWire session for tests, and virtual cameras in it.
#
#   scripts/pipewire-session.sh run [--] COMMAND [ARG...]
#       Starts a session of its own: a private runtime folder, a private
#       dbus-daemon --session (WirePlumber 0.4 exits at once without a session
#       bus), pipewire and wireplumber; no systemd. Runs COMMAND in it, stops
#       the session and exits with COMMAND's status. Exits with 97 (and says
#       why) when the session cannot start: a test run through this script
#       fails loudly instead of passing without PipeWire.
#
#   scripts/pipewire-session.sh publish NAME IMAGE
#       Inside a session: offers the picture IMAGE as a PipeWire camera named
#       NAME (640 x 480 YUY2, 30 fps) until the process is ended.
#
# Needs: pipewire, pipewire-bin, wireplumber, gstreamer1.0-pipewire, dbus,
# gstreamer1.0-plugins-good (scripts/deps.sh installs them). Every step has a
# time limit: a missing target makes PipeWire wait rather than fail.
set -euo pipefail

die() {
  echo "pipewire-session.sh: $*" >&2
  exit 97
}

publish() {
  local name="$1" image="$2"
  [ -n "${RUVQR_PIPEWIRE_SESSION:-}" ] || die "publish runs only inside 'pipewire-session.sh run'"
  [ -r "$image" ] || die "cannot read $image"
  # gst-launch parses its words as a pipeline description: only plain names
  # and paths may go into it, so nothing in them can change the pipeline.
  [[ "$name" =~ ^[A-Za-z0-9._-]+$ ]] || die "camera names may hold only A-Z a-z 0-9 . _ -"
  [[ "$image" =~ ^[A-Za-z0-9._/+-]+$ ]] || die "picture paths may hold only A-Z a-z 0-9 . _ / + -"
  # identity drop-allocation=true: without it pipewiresink mode=provide stalls
  # after a few consumers, and crashes after imagefreeze.
  exec gst-launch-1.0 -q filesrc location="$image" ! decodebin ! videoconvert ! videoscale \
    ! video/x-raw,format=YUY2,width=640,height=480,pixel-aspect-ratio=1/1 ! imagefreeze \
    ! video/x-raw,framerate=30/1 ! identity drop-allocation=true \
    ! pipewiresink mode=provide \
      stream-properties="props,media.class=Video/Source,node.description=$name,node.name=ruvqr-virtual-camera"
}

wait_until() { # SECONDS COMMAND...: true once COMMAND succeeds within SECONDS
  local limit=$(($1 * 10))
  shift
  for ((i = 0; i < limit; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

run() {
  [ "${1:-}" = "--" ] && shift
  [ $# -gt 0 ] || die "usage: pipewire-session.sh run [--] COMMAND [ARG...]"
  local tool
  for tool in dbus-daemon pipewire wireplumber pw-cli gst-launch-1.0; do
    command -v "$tool" >/dev/null || die "$tool is missing (run scripts/deps.sh)"
  done
  gst-inspect-1.0 pipewiresink >/dev/null 2>&1 || die "pipewiresink is missing (gstreamer1.0-pipewire)"

  dir="$(mktemp -d /tmp/ruvqr-pipewire.XXXXXX)"
  chmod 700 "$dir"
  mkdir -p "$dir/runtime" "$dir/config" "$dir/state" "$dir/data"
  chmod 700 "$dir/runtime"
  pids=()
  stop_session() {
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
      pid="${pids[$i]}"
      kill "$pid" 2>/dev/null || true
      timeout 5 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -9 "$pid" 2>/dev/null || true
    done
    rm -rf "$dir"
  }
  trap stop_session EXIT

  export XDG_RUNTIME_DIR="$dir/runtime" PIPEWIRE_RUNTIME_DIR="$dir/runtime"
  export XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" XDG_DATA_HOME="$dir/data"
  unset PIPEWIRE_REMOTE
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/runtime/bus"
  timeout 10 dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile \
    >"$dir/dbus.log" 2>&1 &
  pids+=($!)
  wait_until 10 test -S "$dir/runtime/bus" || die "the private session bus did not start: $(cat "$dir/dbus.log")"
  # The time limit above was for the start only: a daemon that started stays
  # until the session ends (timeout passes the signal on).
  pipewire >"$dir/pipewire.log" 2>&1 &
  pids+=($!)
  wait_until 10 timeout 2 pw-cli info 0 || die "pipewire did not start: $(tail -5 "$dir/pipewire.log")"
  wireplumber >"$dir/wireplumber.log" 2>&1 &
  pids+=($!)
  wait_until 15 bash -c 'timeout 2 pw-cli ls Client | grep -q WirePlumber' ||
    die "wireplumber did not start: $(tail -5 "$dir/wireplumber.log")"

  export RUVQR_PIPEWIRE_SESSION="$dir"
  local status=0
  "$@" || status=$?
  return "$status"
}

case "${1:-}" in
run)
  shift
  run "$@"
  ;;
publish)
  [ $# -eq 3 ] || die "usage: pipewire-session.sh publish NAME IMAGE"
  publish "$2" "$3"
  ;;
*)
  echo "usage: pipewire-session.sh run [--] COMMAND [ARG...] | publish NAME IMAGE" >&2
  exit 2
  ;;
esac
