#!/usr/bin/env bash
# The browser build's tools and libraries, once, cached in the web build folder.
# Debian's emscripten cannot use Emscripten's own ports (they download), so SDL2,
# SDL2_mixer, Dear ImGui, SQLite and Recast/Detour come from Debian's source
# packages. The deb-src list lives in the build folder and points at the mirrors
# this machine's apt already uses; /etc is never touched.
#   scripts/setup-web.sh BUILD_DIR
set -euo pipefail

BUILD=$(realpath -m "${1:-build-web}")
DEPS=$BUILD/deps
JOBS=${JOBS:-$(nproc)}
HERE=$(cd "$(dirname "$0")/.." && pwd)
# Emscripten runs its JS tools on node with Debian's acorn.
export NODE_PATH=/usr/share/nodejs

bash "$HERE/scripts/setup.sh"

PACKAGES=(emscripten binaryen libc++-14-dev chromium dpkg-dev tcl xz-utils fonttools)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then run=()
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then run=(sudo)
  else
    echo "shamble: the browser build needs: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "shamble: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${run[@]}" apt-get update -qq
  "${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

mkdir -p "$DEPS"
cd "$DEPS"

# --- sources ---------------------------------------------------------------
APT=$DEPS/apt
APTO=(-o "Dir::Etc::SourceList=$APT/sources.list" -o "Dir::Etc::SourceParts=$APT/parts"
      -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o "Debug::NoDropPrivs=true"
      -o "APT::Sandbox::User=root")
. /etc/os-release
if [ ! -f "$APT/updated" ]; then
  mkdir -p "$APT/parts" "$APT/lists/partial" "$APT/cache/archives/partial"
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 'Origin: Debian' \
             "Codename: $VERSION_CODENAME" | head -n1)
  [ -n "$mirror" ] || { echo "shamble: no Debian mirror in apt's sources" >&2; exit 1; }
  key=/usr/share/keyrings/debian-archive-keyring.gpg
  # Bookworm's recastnavigation tarballs are gone from the archive; sid's are not.
  {
    echo "deb-src [signed-by=$key] $mirror $VERSION_CODENAME main"
    echo "deb-src [signed-by=$key] $mirror sid main"
  } > "$APT/sources.list"
  apt-get "${APTO[@]}" update -qq
  touch "$APT/updated"
fi

fetch() {  # fetch PKG/SUITE DIR: unpacked source with Debian's patches in DIR
  local want=$1 dir=$2
  [ -d "src/$dir" ] && return 0
  mkdir -p dl && (cd dl && apt-get "${APTO[@]}" source --download-only "$want" >/dev/null 2>&1 || true)
  local name=${want%%/*}
  local dsc
  dsc=$(ls dl/"${name}"_*.dsc 2>/dev/null | head -n1 || true)
  mkdir -p src
  if [ -n "$dsc" ] && dpkg-source -x --no-check "$dsc" "src/$dir" >/dev/null 2>&1; then return 0; fi
  # No .dsc on the archive: unpack the tarballs and apply the patch series by hand.
  local orig deb
  orig=$(ls dl/"${name}"_*.orig.tar.* 2>/dev/null | head -n1 || true)
  deb=$(ls dl/"${name}"_*.debian.tar.* 2>/dev/null | head -n1 || true)
  [ -n "$orig" ] || { echo "shamble: cannot fetch the source of $want" >&2; exit 1; }
  mkdir -p "src/$dir.tmp"
  tar xf "$orig" -C "src/$dir.tmp" --strip-components=1
  if [ -n "$deb" ]; then
    tar xf "$deb" -C "src/$dir.tmp"
    if [ -f "src/$dir.tmp/debian/patches/series" ]; then
      (cd "src/$dir.tmp" && grep -v '^#' debian/patches/series | while read -r p; do
         [ -n "$p" ] && patch -p1 -s < "debian/patches/$p"; done)
    fi
  fi
  mv "src/$dir.tmp" "src/$dir"
}

fetch libsdl2/"$VERSION_CODENAME" sdl2
fetch libsdl2-mixer/"$VERSION_CODENAME" sdl2-mixer
fetch imgui/"$VERSION_CODENAME" imgui
fetch sqlite3/"$VERSION_CODENAME" sqlite3
fetch recastnavigation/sid recastnavigation

PREFIX=$DEPS/prefix
mkdir -p "$PREFIX/include"

# --- SDL2 and SDL2_mixer (WAV only: our sounds are WAV) ---------------------
# Twice: for the one-thread page (lib/) and, built with -pthread for shared memory,
# for the threaded one (lib-mt/).
sdl() {  # sdl VARIANT CFLAGS LIBDIR
  local v=$1 flags=$2 lib=$3 inst=$DEPS/obj/install-$1
  [ -f "$lib/libSDL2.a" ] && [ -f "$lib/libSDL2_mixer.a" ] && return 0
  emcmake cmake -S src/sdl2 -B obj/sdl2$v -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$inst" \
    -DCMAKE_C_FLAGS="$flags" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON >obj-sdl2$v.log 2>&1 \
    || { tail -30 obj-sdl2$v.log; exit 1; }
  cmake --build obj/sdl2$v -j "$JOBS" >>obj-sdl2$v.log 2>&1 && cmake --install obj/sdl2$v >>obj-sdl2$v.log 2>&1 \
    || { tail -30 obj-sdl2$v.log; exit 1; }
  emcmake cmake -S src/sdl2-mixer -B obj/sdl2-mixer$v -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$inst" -DCMAKE_FIND_ROOT_PATH="$inst" -DSDL2_DIR="$inst/lib/cmake/SDL2" \
    -DCMAKE_C_FLAGS="$flags" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON >obj-sdl2-mixer$v.log 2>&1 \
    || { tail -30 obj-sdl2-mixer$v.log; exit 1; }
  cmake --build obj/sdl2-mixer$v -j "$JOBS" >>obj-sdl2-mixer$v.log 2>&1 && cmake --install obj/sdl2-mixer$v >>obj-sdl2-mixer$v.log 2>&1 \
    || { tail -30 obj-sdl2-mixer$v.log; exit 1; }
  mkdir -p "$lib" "$PREFIX/include/SDL2"
  cp "$inst"/lib/libSDL2.a "$inst"/lib/libSDL2_mixer.a "$lib/"
  cp -r "$inst"/include/SDL2/. "$PREFIX/include/SDL2/"
}
sdl "" "" "$PREFIX/lib"
sdl -mt "-pthread" "$PREFIX/lib-mt"

# --- SQLite: the amalgamation, generated on the host; the build compiles it --
if [ ! -f "$PREFIX/sqlite/sqlite3.c" ]; then
  mkdir -p obj/sqlite3 "$PREFIX/sqlite"
  (cd obj/sqlite3 && ../../src/sqlite3/configure >config.log 2>&1 && make -j "$JOBS" sqlite3.c >make.log 2>&1) \
    || { echo "shamble: generating sqlite3.c failed (see $DEPS/obj/sqlite3)" >&2; exit 1; }
  cp obj/sqlite3/sqlite3.c obj/sqlite3/sqlite3.h "$PREFIX/sqlite/"
fi

# --- header-only libraries from Debian's packages ---------------------------
ln -sfn /usr/include/nlohmann "$PREFIX/include/nlohmann"
ln -sfn /usr/include/stb "$PREFIX/include/stb"

# --- <coroutine> for em++ 3.1.6, whose libc++ 13 has only the experimental one.
# libc++ 14's header works once its one use of compare_three_way (not in 13) goes.
CORO=$PREFIX/coroutine
if [ ! -f "$CORO/coroutine" ]; then
  mkdir -p "$CORO"
  cp -r /usr/lib/llvm-14/include/c++/v1/coroutine /usr/lib/llvm-14/include/c++/v1/__coroutine "$CORO/"
  sed -i 's/return compare_three_way()(__x.address(), __y.address());/return __x.address() <=> __y.address();/' \
    "$CORO/__coroutine/coroutine_handle.h"
  grep -q 'compare_three_way()' "$CORO/__coroutine/coroutine_handle.h" && { echo "shamble: patching <coroutine> failed" >&2; exit 1; }
fi

# --- the browser test's driver (uses Debian's chromium, downloads no browser) -
if [ ! -d "$BUILD/npm/node_modules/playwright-core" ]; then
  mkdir -p "$BUILD/npm"
  cp "$HERE/tests/web/package.json" "$BUILD/npm/"
  [ -f "$HERE/tests/web/package-lock.json" ] && cp "$HERE/tests/web/package-lock.json" "$BUILD/npm/"
  (cd "$BUILD/npm" && npm install --no-audit --no-fund --silent)
fi
touch "$DEPS/ready"
