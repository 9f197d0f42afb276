#!/usr/bin/env bash
# A private Wayland desktop with a working ScreenCast portal, for tests.
#
#   scripts/wayland-session.sh run [--] COMMAND [ARG...]
#       Inside a private PipeWire session (scripts/pipewire-session.sh):
#       a headless sway (no screen, no input devices, software rendering),
#       xdg-desktop-portal-wlr sharing the first output without a dialog
#       (chooser_type=none) and xdg-desktop-portal. Runs COMMAND with
#       WAYLAND_DISPLAY set and QT_QPA_PLATFORM=wayland, stops everything and
#       exits with COMMAND's status. Exits with 97 (and says why) when the
#       desktop cannot start.
#
# sway refuses to run as root: started by root, the script runs as the user
# RUVQR_WAYLAND_USER (default nobody) instead; COMMAND must then be readable
# and runnable by that user.
#
# Exits with 77 (skipped; ctest reports it so) when the machine has no DRM
# render node: sway's software renderer (pixman) starts, but
# xdg-desktop-portal-wlr 0.7 then ends every Start with "unable to receive a
# valid format from wlr_screencopy", so no stream could ever be shared.
#
# Needs: sway, xdg-desktop-portal, xdg-desktop-portal-wlr, qt6-wayland and
# what pipewire-session.sh needs (scripts/deps.sh installs them). Every step
# has a time limit.
set -euo pipefail

die() {
  echo "wayland-session.sh: $*" >&2
  exit 97
}

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

wait_until() { # SECONDS COMMAND...: true once COMMAND succeeds within SECONDS
  local limit=$(($1 * 10))
  shift
  for ((i = 0; i < limit; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

portal_on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
    grep -q '"org.freedesktop.portal.Desktop"'
}

# Runs inside the PipeWire session.
desktop() {
  local dir="$RUVQR_PIPEWIRE_SESSION" tool
  for tool in sway dbus-send /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-wlr; do
    command -v "$tool" >/dev/null || die "$tool is missing (run scripts/deps.sh)"
  done
  pids=()
  stop_desktop() {
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
      pid="${pids[$i]}"
      kill "$pid" 2>/dev/null || true
      timeout 5 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -9 "$pid" 2>/dev/null || true
    done
  }
  trap stop_desktop EXIT

  export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
  export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER="${RUVQR_WLR_RENDERER:-pixman}"
  unset DISPLAY WAYLAND_DISPLAY
  # One output of a fixed size, no bar, no X server.
  printf 'output HEADLESS-1 resolution 1280x800 bg #ffffff solid_color\nxwayland disable\n' \
    >"$dir/sway.conf"
  sway -c "$dir/sway.conf" >"$dir/sway.log" 2>&1 &
  pids+=($!)
  local socket
  wait_until 10 bash -c "ls '$XDG_RUNTIME_DIR'/wayland-[0-9] " ||
    die "sway did not start: $(tail -5 "$dir/sway.log")"
  socket="$(ls "$XDG_RUNTIME_DIR"/wayland-[0-9] | head -1)"
  # The full path: a test may point XDG_RUNTIME_DIR elsewhere.
  export WAYLAND_DISPLAY="$socket"

  printf '[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\n' >"$dir/xdpw.conf"
  /usr/libexec/xdg-desktop-portal-wlr -l DEBUG -c "$dir/xdpw.conf" >"$dir/xdpw.log" 2>&1 &
  pids+=($!)
  /usr/libexec/xdg-desktop-portal >"$dir/xdp.log" 2>&1 &
  pids+=($!)
  wait_until 15 portal_on_bus || die "xdg-desktop-portal did not start: $(tail -5 "$dir/xdp.log")"

  export QT_QPA_PLATFORM=wayland
  local status=0
  "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "wayland-session.sh: the command failed ($status); the portal's log:" >&2
    tail -40 "$dir/xdpw.log" >&2 || true
  fi
  return "$status"
}

case "${1:-}" in
run)
  shift
  [ "${1:-}" = "--" ] && shift
  [ $# -gt 0 ] || die "usage: wayland-session.sh run [--] COMMAND [ARG...]"
  if ! compgen -G '/dev/dri/renderD*' >/dev/null; then
    echo "wayland-session.sh: skipped: no DRM render node (/dev/dri/renderD*), so the" \
      "ScreenCast portal of a headless sway cannot share its output here" >&2
    exit 77
  fi
  if [ "$(id -u)" -eq 0 ]; then
    user="${RUVQR_WAYLAND_USER:-nobody}"
    command -v setpriv >/dev/null || die "setpriv is missing (util-linux)"
    uid="$(id -u "$user")" || die "no user $user to run sway as"
    gid="$(id -g "$user")"
    # A home of its own: nothing of root's is read or written.
    home="$(mktemp -d /tmp/ruvqr-wayland-home.XXXXXX)"
    chown "$uid:$gid" "$home"
    status=0
    setpriv --reuid="$uid" --regid="$gid" --clear-groups env HOME="$home" \
      bash "$here/wayland-session.sh" run -- "$@" || status=$?
    rm -rf "$home"
    exit "$status"
  fi
  exec bash "$here/pipewire-session.sh" run -- bash "$here/wayland-session.sh" desktop "$@"
  ;;
desktop)
  shift
  [ -n "${RUVQR_PIPEWIRE_SESSION:-}" ] || die "desktop runs only inside pipewire-session.sh"
  desktop "$@"
  ;;
*)
  echo "usage: wayland-session.sh run [--] COMMAND [ARG...]" >&2
  exit 2
  ;;
esac
