#!/bin/sh
# Builds the project and runs every test: once in release, once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"

"$root/tools/install-deps.sh"

run() {
  build="$root/build/$1"; shift
  cmake -S "$root" -B "$build" -G Ninja "$@"
  cmake --build "$build" -j "$jobs"
  (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 900)
}

run release -DCMAKE_BUILD_TYPE=Release
if [ "${LYRN_SKIP_SANITIZERS:-0}" != 1 ]; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRN_SANITIZERS=address,undefined -DLYRN_BUILD_BENCHMARKS=OFF
fi
