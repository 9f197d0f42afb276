#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the app need.
# Quick when everything is present; runs apt-get update only when something is missing.
#   scripts/deps.sh        what the default, asan and tsan presets need
#   scripts/deps.sh fuzz   that and the compiler of the fuzz preset (clang-14, libFuzzer)
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-translations-l10n
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  libzint-dev zint
  xvfb xauth fonts-ipafont-gothic
  zbar-tools libzbar-dev libdmtx-dev dmtx-utils qrencode
  time hyperfine zlib1g-dev desktop-file-utils
  scdoc librsvg2-bin man-db file bash-completion appstream dpkg-dev fakeroot lintian
  # PipeWire cameras: the device provider and pipewiresrc, and the private
  # session the tests run (scripts/pipewire-session.sh).
  pipewire pipewire-bin wireplumber gstreamer1.0-pipewire dbus gstreamer1.0-plugins-base-apps
  # The screen on Wayland: the ScreenCast portal, and the headless desktop the
  # tests share it from (scripts/wayland-session.sh).
  xdg-desktop-portal xdg-desktop-portal-wlr sway qt6-wayland
)
if [ "${1:-}" = fuzz ]; then
  PACKAGES+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "deps.sh: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# Wait for a busy package lock instead of failing.
APT_OPTS=(-o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)
$SUDO apt-get "${APT_OPTS[@]}" update -qq
$SUDO apt-get "${APT_OPTS[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
