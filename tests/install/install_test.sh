#!/usr/bin/env bash
# cmake --install into a fresh prefix: the tree, its desktop entry, metainfo
# and icons, and the installed game, whose saves go to the player's folder.
set -euo pipefail
build=$1
. "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"

for f in bin/porukane bin/porukane-headless share/porukane/installed-copy.txt share/porukane/default-config.ini \
         share/applications/org.porukane.porukane.desktop share/metainfo/org.porukane.porukane.metainfo.xml \
         share/doc/porukane/copyright; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
for d in data sound map text; do
  [ -n "$(ls -A "$prefix/share/porukane/$d")" ] || fail "share/porukane/$d is empty"
done
[ ! -e "$prefix/share/porukane/save" ] || fail "an installed copy must not carry a save folder"
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/org.porukane.porukane.png
  [ -f "$icon" ] || fail "no ${size}px icon"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the ${size}px icon is $(png_size "$icon")"
done

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$prefix/share/applications/org.porukane.porukane.desktop" || fail "desktop entry"
else
  echo "desktop-file-validate missing (Debian package desktop-file-utils): desktop entry not validated"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.porukane.porukane.metainfo.xml" || fail "metainfo"
else
  echo "appstreamcli missing (Debian package appstream): metainfo not validated"
fi

grep -qx "Exec=$prefix/bin/porukane" "$prefix/share/applications/org.porukane.porukane.desktop" ||
  fail "the desktop entry does not start the installed binary"
grep -qxF "$prefix/share/applications/org.porukane.porukane.desktop" "$build/install_manifest.txt" ||
  fail "the desktop entry is missing from install_manifest.txt"

"$prefix/bin/porukane" --version | grep -q '^porukane [0-9]' || fail "--version"
# The installed game finds its data from anywhere and names the player's folder.
help=$(cd / && XDG_DATA_HOME=$work/xdg "$prefix/bin/porukane" --help)
grep -qF "$work/xdg/porukane/save" <<< "$help" || fail "--help does not name the save folder: $help"

# Installed data made read-only, as a system copy is: the settings go to the
# player's folder, created on this first write.
chmod -R a-w "$prefix/share/porukane"
save_settings_headless "$prefix/bin/porukane-headless" "$prefix/share/porukane" "$work/xdg"
[ -f "$work/xdg/porukane/save/config.ini" ] || fail "the settings were not saved to the player's folder"
# The new save folder started with the shipped settings: the sound at 80.
grep -qa "=80" "$work/xdg/porukane/save/config.ini" || fail "a new player's settings did not start with the sound at 80"
[ ! -e "$prefix/share/porukane/save" ] || fail "the installed copy wrote into its own folder"
echo "install tree, desktop entry, metainfo, icons and saves: good"
