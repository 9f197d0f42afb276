#!/usr/bin/env bash
# Builds the Debian package ruvwebcamqr_<version>_<arch>.deb: the window, the
# command-line scanner, the desktop entry, the icons, the AppStream metadata,
# the manual pages and the bash completion. Install it with
#   apt install ./ruvwebcamqr_*.deb
#
#   scripts/package.sh                 installs what is missing, builds the
#                                      "default" preset (RelWithDebInfo; the
#                                      programs are stripped in the package)
#                                      and writes the package here
#   scripts/package.sh --out DIR       writes it into DIR instead
#   scripts/package.sh --build-dir DIR --no-build
#                                      packages an already built tree as it is
#                                      (the packaging tests do this)
# The path of the package is printed on standard output.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

build_dir="$repo/build/default"
out_dir="$PWD"
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir="$(realpath -m -- "${2:?--build-dir needs a folder}")"; shift 2 ;;
    --out) out_dir="$(realpath -m -- "${2:?--out needs a folder}")"; shift 2 ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "package.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done

if [ "$build" = 1 ]; then
  bash "$repo/scripts/deps.sh"
  if [ "$build_dir" = "$repo/build/default" ]; then
    (cd "$repo" && cmake --preset default >/dev/null)
  fi
  # Only what the package holds, not the tests and benchmarks.
  cmake --build "$build_dir" -j "$(nproc)" --target package_contents >&2
fi

cache="$build_dir/CMakeCache.txt"
if [ ! -f "$cache" ] || [ ! -f "$build_dir/CPackConfig.cmake" ]; then
  echo "package.sh: $build_dir is not a configured build of this project" >&2
  exit 2
fi
# Sanitizer builds are for testing: their programs are slow and need the
# sanitizer run-times.
if grep -Eq '^RUVQR_(SANITIZE|TSAN|FUZZ):BOOL=ON' "$cache"; then
  echo "package.sh: $build_dir is a sanitizer build; package the default preset instead" >&2
  exit 2
fi

# CPack installs the tree into its own staging folder and runs dpkg-shlibdeps
# and dpkg-deb there; a fresh folder keeps packages of other versions out.
staging="$build_dir/package-staging"
rm -rf "$staging"
mkdir -p "$out_dir"
cpack --config "$build_dir/CPackConfig.cmake" -B "$staging" >&2
shopt -s nullglob
debs=("$staging"/ruvwebcamqr_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "package.sh: cpack did not make exactly one package in $staging" >&2
  exit 1
fi
target="$out_dir/$(basename "${debs[0]}")"
mv -f "${debs[0]}" "$target"
rm -rf "$staging"
echo "$target"
