#!/bin/sh
# Installs the Debian 12 packages the build and the tests need, and the
# typefaces the editor embeds (the npm packages pinned in resources/fonts).
# gsettings and dconf (libglib2.0-bin, dconf-cli), as every desktop has them:
# JUCE forks them the first time a process uses its desktop, and the tests
# must meet that fork wherever they run.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)

packages="build-essential cmake ninja-build ccache pkg-config git
  juce-modules-source fst-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev
  libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev
  libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev xvfb xauth openbox xdotool imagemagick locales
  libglib2.0-bin dconf-cli"

# The Windows build: MinGW-w64 with posix threads, its zlib, and wine to run
# what it builds (LYRN_SKIP_WINDOWS=1 leaves them out).
if [ "${LYRN_SKIP_WINDOWS:-0}" != 1 ]; then
  packages="$packages g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 dpkg-dev"
fi

# Debian's npm only when there is no npm at all.
command -v npm > /dev/null 2>&1 || packages="$packages npm"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

if [ -n "$missing" ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi

# The number tests run under a comma-decimal locale, as hosts on German
# desktops set it.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  $sudo localedef -i de_DE -c -f UTF-8 -A /usr/share/locale/locale.alias de_DE.UTF-8
fi

# The fonts, exactly as the lock file pins them; skipped while the installed
# set is newer than the lock file.
fonts="$root/resources/fonts"
stamp="$fonts/node_modules/.package-lock.json"
if [ ! -f "$stamp" ] || [ "$fonts/package-lock.json" -nt "$stamp" ]; then
  (cd "$fonts" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
fi

# MinGW builds of libpng and libjpeg from Debian's sources, kept in the build
# folder between runs.
if [ "${LYRN_SKIP_WINDOWS:-0}" != 1 ]; then
  "$root/tools/build-mingw-libs.sh"
fi
