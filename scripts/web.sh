#!/usr/bin/env bash
# The game for the browser and for node, built from Debian's packages alone.
#   scripts/web.sh               installs what is missing, builds into build-web/
#   scripts/web.sh --serve       the same, then serves the page on 127.0.0.1
#   scripts/web.sh --build-only  builds, installing nothing (the tests' way)
# Options: --build DIR (the web build folder, default build-web), --native DIR
# (the native build whose asset programs to use, default build), --port N.
# The libraries are compiled once from Debian's source packages into DIR/cache;
# removing that folder builds them afresh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

serve=0 install=1 port=8000 build="$root/build-web" native=""
while (($#)); do
  case "$1" in
    --serve) serve=1 ;;
    --build-only) install=0 ;;
    --build) build="$(realpath -m "$2")"; shift ;;
    --native) native="$(realpath -m "$2")"; shift ;;
    --port) port="$2"; shift ;;
    *) echo "web.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
native="${native:-$root/build}"
cache="$build/cache"
prefix="$cache/prefix"
jobs="$(nproc)"

if ((install)); then
  "$root/scripts/setup.sh"
fi
for tool in emcc emcmake emmake dpkg-source node; do
  command -v "$tool" >/dev/null || { echo "web.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
# emcc runs its tools with the machine's node, which need not be Debian's.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# ---------------------------------------------------------------- sources
# apt reads only our own list into the cache: the machine's set-up stays as it is.
apt_cache="$cache/apt"
apt_options=(-o "Dir::Etc::SourceList=$root/scripts/web-sources.list" -o "Dir::Etc::SourceParts=/dev/null"
             -o "Dir::State::Lists=$apt_cache/lists" -o "Dir::Cache=$apt_cache")
sources="$cache/src"

# The source package's folder, fetched and unpacked with Debian's patches once;
# a fetch cut short is done again.
source_of() {
  local package="$1" dir
  if [[ ! -e "$sources/.fetched-$package" ]]; then
    mkdir -p "$apt_cache/lists/partial" "$apt_cache/archives/partial" "$sources"
    if [[ ! -e "$apt_cache/updated" ]]; then
      apt-get "${apt_options[@]}" update >&2
      touch "$apt_cache/updated"
    fi
    rm -rf "$sources/$package"-[0-9]*/
    (cd "$sources" && apt-get "${apt_options[@]}" source "$package" >&2)
    touch "$sources/.fetched-$package"
  fi
  dir="$(find "$sources" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)"
  [[ -n "$dir" ]] || { echo "web.sh: no source of $package" >&2; exit 1; }
  echo "$dir"
}
zlib_source="$(source_of zlib)"
png_source="$(source_of libpng1.6)"
freetype_source="$(source_of freetype)"
harfbuzz_source="$(source_of harfbuzz)"
benchmark_source="$(source_of benchmark)"
googletest_source="$(source_of googletest)"
ttf_source="$(source_of libsdl2-ttf)"

# ---------------------------------------------------------------- libraries
# Small and fast is what counts in the page; text is rasterized once a line.
lib_flags="-O2"
cmake_library() {
  local name="$1" dir="$2"; shift 2
  [[ -e "$prefix/.built-$name" ]] && return
  echo "web.sh: building $name for wasm"
  rm -rf "$cache/build/$name"
  emcmake cmake -S "$dir" -B "$cache/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$lib_flags" -DCMAKE_CXX_FLAGS="$lib_flags" "$@" >/dev/null
  cmake --build "$cache/build/$name" --parallel "$jobs" >/dev/null
  cmake --install "$cache/build/$name" >/dev/null
  touch "$prefix/.built-$name"
}

mkdir -p "$prefix"
if [[ ! -e "$prefix/.built-zlib" ]]; then
  # zlib's CMake wants Windows files the Debian source leaves out; its own configure does not.
  echo "web.sh: building zlib for wasm"
  rm -rf "$cache/build/zlib" && mkdir -p "$cache/build" && cp -r "$zlib_source" "$cache/build/zlib"
  (cd "$cache/build/zlib" && CFLAGS="$lib_flags" emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
     emmake make -j"$jobs" install >/dev/null)
  touch "$prefix/.built-zlib"
fi
cmake_library libpng "$png_source" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -Dld-version-script=OFF
# As Debian builds it for the desktop: no bzip2, no HarfBuzz inside FreeType
# (PNG and Brotli serve only colour bitmaps and WOFF2, which no page face has).
cmake_library freetype "$freetype_source" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include"
cmake_library harfbuzz "$harfbuzz_source" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF \
  -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
# Debian's patch takes the version from the build, as its rules give it.
cmake_library benchmark "$benchmark_source" -DGIT_VERSION="${benchmark_source##*-}" \
  -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_INSTALL_DOCS=OFF -DHAVE_STD_REGEX=ON -DHAVE_POSIX_REGEX=OFF
cmake_library googletest "$googletest_source" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
# SDL_ttf is one file: the game's web build compiles it itself, over its own surfaces.

# ---------------------------------------------------------------- the game
# The asset programs run natively; the web build embeds what they made.
if [[ ! -e "$native/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$native" --parallel "$jobs" --target vrillox_platform_common >/dev/null

emcmake cmake -S "$root" -B "$build/game" -DCMAKE_BUILD_TYPE=Release -DVRILLOX_WEB_PREFIX="$prefix" \
  -DVRILLOX_TTF_SOURCE="$ttf_source" -DVRILLOX_NATIVE_BUILD="$native" >/dev/null
cmake --build "$build/game" --parallel "$jobs"

page="$build/game/page"
if [[ -d "$page" ]]; then
  echo "web.sh: the page is in $page"
else
  echo "web.sh: no page target in this tree; the node programs are in $build/game"
fi

if ((serve)); then
  [[ -d "$page" ]] || { echo "web.sh: nothing to serve" >&2; exit 1; }
  echo "web.sh: serving http://127.0.0.1:$port/ (Ctrl+C ends)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$page" "$port"
fi
