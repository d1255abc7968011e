#!/usr/bin/env bash
# cpack -G DEB: the package declares the Debian libraries the game links,
# installs with dpkg -i, runs (version, a headless start of the installed
# data) and removes cleanly. Needs root; CI runs as root.
set -euo pipefail
build=$1
. "$(dirname "$0")/common.sh"
[ "$(id -u)" -eq 0 ] || skip "installing a Debian package needs root (CI runs as root)"
command -v dpkg > /dev/null && command -v cpack > /dev/null || skip "dpkg or cpack missing"
# Several test runs may share this machine: one package test at a time.
exec 9> /tmp/porukane-deb-test.lock
flock 9
if dpkg-query -W -f='${Status}' porukane 2> /dev/null | grep -q "ok installed"; then
  skip "a porukane package is already installed here; not touching it"
fi
work=$(mktemp -d)
trap 'dpkg -r porukane > /dev/null 2>&1 || true; rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work" > "$work/cpack.log") || fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/porukane_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libpixman-1-0 \
               libfontconfig1 fonts-ipafont-gothic; do
  grep -q "$library" <<< "$depends" || fail "the package does not depend on $library: $depends"
done

description=$(dpkg-deb -f "$deb" Description)
[ "$(wc -l <<< "$description")" -ge 4 ] || fail "the package has no real description: $description"
dpkg-deb -c "$deb" > "$work/contents.txt"
grep -q " ./usr/share/doc/porukane/copyright$" "$work/contents.txt" || fail "the package has no copyright file"

dpkg -i "$deb" > "$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
/usr/bin/porukane --version | grep -q '^porukane [0-9]' || fail "installed porukane --version"
save_settings_headless /usr/bin/porukane-headless /usr/share/porukane "$work/xdg"
[ -f "$work/xdg/porukane/save/config.ini" ] || fail "the installed game did not save to the player's folder"
# The new save folder started with the shipped settings: the sound at 80.
grep -qa "=80" "$work/xdg/porukane/save/config.ini" || fail "a new player's settings did not start with the sound at 80"
[ ! -e /usr/share/porukane/save ] || fail "the installed game wrote into /usr/share/porukane"

dpkg -r porukane > "$work/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg.log")"
for f in /usr/bin/porukane /usr/bin/porukane-headless /usr/share/porukane \
         /usr/share/applications/org.porukane.porukane.desktop; do
  [ ! -e "$f" ] || fail "$f is still there after removing the package"
done
echo "Debian package: installs, runs and removes cleanly"
