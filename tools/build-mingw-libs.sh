#!/bin/sh
# Cross-builds static MinGW-w64 libpng and libjpeg for the Windows build from
# Debian's source packages (Debian ships MinGW zlib, not these two). The
# sources are fetched through a deb-src list of this script's own, with its
# own package lists and cache, so the machine's apt setup stays untouched.
# Installs into build/mingw-libs/prefix (the toolchain file's default) and
# does nothing while that prefix was built from the pinned versions.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
work="${LYRN_MINGW_LIBS:-$root/build/mingw-libs}"
prefix="$work/prefix"

# Pinned Debian source versions.
png_version="1.6.39-2+deb12u5"
jpeg_version="1:2.1.5-2"
stamp="$prefix/.versions"
wanted="libpng1.6=$png_version libjpeg-turbo=$jpeg_version"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi

apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$apt_dir/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
EOF
apt_options="-o Dir::Etc::SourceList=$apt_dir/sources.list -o Dir::Etc::SourceParts=$apt_dir/parts
  -o Dir::State::Lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache -o Debug::NoLocking=1 -o APT::Sandbox::User=root"
# shellcheck disable=SC2086
apt-get $apt_options update -qq

src="$work/src"
rm -rf "$src" "$prefix"
mkdir -p "$src" "$prefix/include" "$prefix/lib"
# shellcheck disable=SC2086
(cd "$src" && apt-get $apt_options source -qq "libpng1.6=$png_version" "libjpeg-turbo=$jpeg_version") || {
  echo "build-mingw-libs: Debian no longer serves $wanted; update the pins in $0" >&2
  exit 1
}

toolchain="$root/cmake/WindowsCross.cmake"
cross() {
  source_dir=$1; build_dir=$2; shift 2
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DLYRN_MINGW_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" > "$build_dir.log" 2>&1 \
  || { cat "$build_dir.log" >&2; exit 1; }
}

png_src=$(find "$src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
mkdir -p "$work/png-build"
cross "$png_src" "$work/png-build" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
cmake --build "$work/png-build" -j 2 --target install > /dev/null

jpeg_src=$(find "$src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
mkdir -p "$work/jpeg-build"
cross "$jpeg_src" "$work/jpeg-build" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
  -DWITH_JPEG8=OFF
# windows.h declares boolean as unsigned char: the library and everything
# that includes it (with windows.h or without) must use that one type.
cat >> "$work/jpeg-build/jconfig.h" <<'EOF2'

#ifndef HAVE_BOOLEAN
#define HAVE_BOOLEAN
#endif
typedef unsigned char boolean;
EOF2
cmake --build "$work/jpeg-build" -j 2 --target install > /dev/null
# JUCE's loader includes the library's internals (JPEG_INTERNALS), which the
# install leaves out.
cp "$jpeg_src/jpegint.h" "$prefix/include/"

echo "$wanted" > "$stamp"
echo "build-mingw-libs: libpng $png_version and libjpeg-turbo $jpeg_version in $prefix"
