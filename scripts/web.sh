#!/usr/bin/env bash
# Builds the web version into build-web/: porukane.html with porukane.js,
# porukane.wasm and porukane.data, servable from any static host.
#
# Everything comes from Debian: its emscripten compiles, and SDL2, SDL2_image,
# SDL2_mixer, SDL2_ttf, FreeType and pixman are built for WebAssembly from
# Debian's own source packages (apt-get source; a deb-src entry for Debian's
# archive is added when none exists). Those libraries are built once into a
# cache outside the clone, $PORUKANE_WEB_CACHE (default
# ~/.cache/porukane-web), so a second build takes seconds. The game's data
# comes from the native build (build/game/, made first when missing).
#
# scripts/web.sh --test also installs what the page's test needs (Debian's
# chromium, and puppeteer-core from npm into tests/web/node_modules); the
# test itself runs in the suite (ctest -R WebPage).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# The upstream versions the web build is made and tested with: Debian 12's.
declare -A upstream=(
  [libsdl2]=2.26.5 [libsdl2-image]=2.6.3 [libsdl2-mixer]=2.6.2 [libsdl2-ttf]=2.20.1
  [freetype]=2.12.1 [pixman]=0.42.2
)
# Raise when the way the libraries are built changes, so caches are remade.
recipe=1

cache=${PORUKANE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/porukane-web}
key="debian12-r$recipe"
prefix=$cache/$key/prefix
jobs=$(nproc)

say() { echo "web.sh: $*"; }

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

install_packages() {
  local missing=()
  for p in emscripten cmake make pkg-config g++; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  say "installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# apt-get source needs a deb-src line for Debian's archive.
add_source_packages() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then return; fi
  say "adding Debian's source packages to apt (/etc/apt/sources.list.d/porukane-deb-src.sources)"
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' \
    'Suites: bookworm bookworm-updates' 'Components: main' \
    'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/porukane-deb-src.sources > /dev/null
  "${sudo_cmd[@]}" apt-get update
}

# The upstream tarball of a source package, unpacked into $cache/src.
fetch_source() {
  local package=$1 version=${upstream[$1]}
  local folder=$cache/src/$package-$version
  [ -d "$folder" ] && { echo "$folder"; return; }
  mkdir -p "$cache/src/download"
  (cd "$cache/src/download" && apt-get source --download-only --tar-only "$package" > /dev/null)
  local tarball
  tarball=$(ls "$cache/src/download/${package}_${version}"*.orig.tar.* 2>/dev/null | grep -v -e '\.asc$' -e '-ft2' | head -1 || true)
  if [ -z "$tarball" ]; then
    echo "web.sh: Debian's $package is no longer version $version; update the versions at the top of scripts/web.sh" >&2
    exit 1
  fi
  mkdir -p "$folder.unpack"
  tar -xf "$tarball" -C "$folder.unpack" --strip-components=1
  mv "$folder.unpack" "$folder"
  echo "$folder"
}

cmake_library() {
  local name=$1 source=$2
  shift 2
  local build=$cache/$key/build/$name
  mkdir -p "$build"
  emcmake cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" > "$build.log" 2>&1 &&
    cmake --build "$build" -j"$jobs" >> "$build.log" 2>&1 && cmake --install "$build" >> "$build.log" 2>&1 ||
    { tail -30 "$build.log"; echo "web.sh: building $name failed (log: $build.log)" >&2; exit 1; }
}

build_libraries() {
  [ -f "$prefix/.complete" ] && return
  say "building the libraries for WebAssembly into $prefix (once)"
  rm -rf "$cache/$key"
  mkdir -p "$prefix"
  cmake_library freetype "$(fetch_source freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON
  # pixman: the plain C forms (the page has no SSE2 or NEON).
  local pixman build=$cache/$key/build/pixman
  pixman=$(fetch_source pixman)
  mkdir -p "$build"
  (cd "$build" && emconfigure "$pixman/configure" --prefix="$prefix" --host=wasm32-unknown-emscripten \
    --disable-shared --enable-static --disable-openmp --disable-mmx --disable-sse2 --disable-ssse3 \
    --disable-vmx --disable-arm-simd --disable-arm-neon --disable-gtk --disable-libpng --disable-timers &&
    emmake make -j"$jobs" -C pixman install && emmake make install-pkgconfigDATA) > "$build.log" 2>&1 ||
    { tail -30 "$build.log"; echo "web.sh: building pixman failed (log: $build.log)" >&2; exit 1; }
  # SDL without threads: the page runs the game on its one thread.
  cmake_library sdl2 "$(fetch_source libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  local sdl=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
  # PNG and JPEG through SDL_image's own stb_image.
  cmake_library sdl2_image "$(fetch_source libsdl2-image)" "${sdl[@]}" -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  cmake_library sdl2_ttf "$(fetch_source libsdl2-ttf)" "${sdl[@]}" -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -Dfreetype_DIR="$prefix/lib/cmake/freetype"
  # WAV, MP3 (dr_mp3) and Ogg Vorbis (stb_vorbis), all inside SDL_mixer.
  cmake_library sdl2_mixer "$(fetch_source libsdl2-mixer)" "${sdl[@]}" -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON
  touch "$prefix/.complete"
}

install_test_tools() {
  local missing=()
  command -v chromium > /dev/null || missing+=(chromium)
  command -v npm > /dev/null || missing+=(npm)
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error > /dev/null)
}

install_packages
[ "${1:-}" = --test ] && install_test_tools
# Debian's emscripten runs its JavaScript tools with the node on PATH, which
# finds Debian's node modules (acorn) only when told where they are.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [ ! -f "$prefix/.complete" ]; then
  add_source_packages
  build_libraries
fi

# The game's data and the Shift-JIS literal tool come from a native build:
# its content targets alone when nothing of it was built yet.
if [ ! -f build/CMakeCache.txt ]; then
  scripts/install-deps.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
cmake --build build --target content -j"$jobs" > /dev/null
mkdir -p "$cache/$key/tools"
literals=$cache/$key/tools/sjis_literals
if [ ! -x "$literals" ] || [ tools/sjis_literals/main.cpp -nt "$literals" ]; then
  g++ -std=c++20 -O2 tools/sjis_literals/main.cpp -o "$literals"
fi
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
[ -f "$font" ] || { echo "web.sh: no IPA Gothic font at $font: install fonts-ipafont-gothic" >&2; exit 1; }

mkdir -p build-web
log=build-web/web-build.log
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DPORUKANE_WEB_PREFIX="$prefix" \
  -DPORUKANE_WEB_GAME="$root/build/game" -DPORUKANE_WEB_FONT="$font" \
  -DPORUKANE_HOST_SJIS_LITERALS="$literals" > "$log" 2>&1 ||
  { tail -30 "$log"; echo "web.sh: configuring build-web failed (log: $log)" >&2; exit 1; }
cmake --build build-web -j"$jobs" >> "$log" 2>&1 ||
  { grep -E 'error' "$log" | head -20; echo "web.sh: building build-web failed (log: $log)" >&2; exit 1; }
say "built build-web/porukane.html (serve the folder, e.g. python3 -m http.server -d build-web)"
