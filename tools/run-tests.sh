#!/bin/sh
# Builds the project and runs every test: once in release, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds only the threaded
# tests under ThreadSanitizer (no plug-ins, no benchmarks) and runs them.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"

"$root/tools/install-deps.sh"

# run <build folder> [--target <target> --label <label>] <cmake options...>
run() {
  build="$root/build/$1"; shift
  target=all; label=""
  if [ "${1:-}" = --target ]; then target=$2; label=$4; shift 4; fi
  start=$(date +%s)
  cmake -S "$root" -B "$build" -G Ninja "$@"
  cmake --build "$build" -j "$jobs" --target "$target"
  built=$(date +%s)
  (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 900 ${label:+-L "$label"})
  echo "$(basename "$build"): build $((built - start)) s, tests $(($(date +%s) - built)) s"
}

run release -DCMAKE_BUILD_TYPE=Release
if [ "${LYRN_SKIP_SANITIZERS:-0}" != 1 ]; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRN_SANITIZERS=address,undefined -DLYRN_BUILD_BENCHMARKS=OFF
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    run tsan --target lyrn_thread_tests --label threads \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRN_SANITIZERS=thread -DLYRN_BUILD_PLUGINS=OFF -DLYRN_BUILD_BENCHMARKS=OFF
fi
if [ "${LYRN_SKIP_FUZZ:-0}" != 1 ]; then
  run fuzz --target lyrn_fuzzers --label fuzz \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLYRN_BUILD_FUZZERS=ON -DLYRN_FUZZ_SECONDS=60 -DLYRN_FUZZ_RUNS=2000 \
    -DLYRN_BUILD_TESTS=OFF -DLYRN_BUILD_PLUGINS=OFF -DLYRN_BUILD_BENCHMARKS=OFF
fi
