#!/usr/bin/env bash
# Installs the package into a throw-away root with dpkg, runs what it
# installed, and removes it again.
#   install_check.sh PACKAGE.deb
#
# The root's package database is a copy of this machine's (status and file
# lists), so dpkg checks the package's dependencies and file clashes against
# what is really installed here; the installed programs then run on this
# machine's libraries, which are exactly the packages the dependencies name.
# Trigger interests are not copied: the root has no man-db or icon caches to
# update, and the package has no maintainer scripts.
set -euo pipefail
deb=$(realpath "$1")
version=$(dpkg-deb --field "$deb" Version)
package=$(dpkg-deb --field "$deb" Package)

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" "$root/var/log" "$root/tmp"
cp /var/lib/dpkg/status "$admin/status"
cp /var/lib/dpkg/info/*.list "$admin/info/"
for f in diversions statoverride; do
  [ -f "/var/lib/dpkg/$f" ] && cp "/var/lib/dpkg/$f" "$admin/$f"
done
: >"$admin/available"

fail() { echo "FAIL: $*" >&2; exit 1; }
# A slimmed-down system may keep manual pages and documentation out of every
# install (path-exclude in dpkg.cfg.d); this check wants every file.
DPKG=(dpkg --root="$root" --log="$root/var/log/dpkg.log" --force-script-chrootless
  --path-include='/*')
# dpkg gives the files root's ownership, which only root (or fakeroot) can.
if [ "$(id -u)" -ne 0 ]; then
  DPKG=(fakeroot "${DPKG[@]}" --force-not-root)
fi

echo "== install $package $version"
"${DPKG[@]}" --install "$deb"
"${DPKG[@]}" --status "$package" | grep -qx 'Status: install ok installed' ||
  fail "$package is not installed after dpkg --install"
# Every file the package lists is in the root.
while read -r path; do
  [ -e "$root$path" ] || fail "$path is listed but not installed"
done < <("${DPKG[@]}" --listfiles "$package")

echo "== run"
bin="$root/usr/bin"
got=$("$bin/ruvqr-scan" --version)
[ "$got" = "ruvqr-scan $version" ] || fail "ruvqr-scan --version says '$got', the package is $version"
text="RuvWebCamQR package test $version"
qrencode -o "$root/tmp/symbol.png" "$text"
got=$("$bin/ruvqr-scan" "$root/tmp/symbol.png")
[ "$got" = "QR_CODE:$text" ] || fail "ruvqr-scan read '$got' from a QR code of '$text'"
runtime="$root/tmp/xdg-runtime"
mkdir -m 700 "$runtime"
got=$(QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$root/tmp" \
  "$bin/ruvwebcamqr" --version 2>/dev/null)
[ "$got" = "ruvwebcamqr $version" ] || fail "ruvwebcamqr --version says '$got'"

echo "== manual pages, completion, desktop data"
for page in ruvqr-scan ruvwebcamqr; do
  found=$(MANPATH="$root/usr/share/man" man -w "$page") || fail "man finds no page $page"
  [[ $found == "$root"/* ]] || fail "man $page finds $found, not the installed page"
  MANPATH="$root/usr/share/man" MANWIDTH=80 man "$page" 2>&1 | grep -q "^NAME" ||
    fail "man $page shows no NAME section"
done
bash -c 'source "$1" && complete -p ruvqr-scan' _ "$root/usr/share/bash-completion/completions/ruvqr-scan" \
  >/dev/null 2>&1 || fail "the installed completion does not register for ruvqr-scan"
id=io.github.ruvwebcamqr.RuvWebCamQR
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
  png="$root/usr/share/icons/hicolor/$size/apps/$id.png"
  [ -f "$png" ] || fail "no $size icon"
  file "$png" | grep -q "PNG image data, ${size/x/ x }," || fail "$png is not a $size PNG"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"

echo "== remove"
"${DPKG[@]}" --purge "$package"
if "${DPKG[@]}" --status "$package" 2>/dev/null | grep -q '^Status: install'; then
  fail "$package is still installed after dpkg --purge"
fi
left=$(find "$root/usr" -mindepth 1 2>/dev/null || true)
[ -z "$left" ] || fail "left behind after purging: $left"
echo "installed, ran and removed cleanly"
