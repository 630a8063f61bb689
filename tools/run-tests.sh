#!/bin/sh
# Builds the project and runs every test: once in release (no benchmarks: ctest
# does not run them), once under AddressSanitizer and UndefinedBehaviorSanitizer
# with clang (all but the gui-heavy tests), the fuzz targets built in the same
# tree (their coverage instrumentation costs the tests little, a separate tree
# would cost a whole build); then only the threaded tests under
# ThreadSanitizer, without the GUI; last the Windows build, cross-built with
# MinGW-w64 and tested under wine (LYRN_SKIP_WINDOWS=1 leaves it out). Prints
# each stage's build and test seconds and the total.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"

"$root/tools/install-deps.sh"

. "$root/tools/test-display.sh"

started=$(date +%s)
summary=""

# run <build folder> [--target <target> --label <label>] [--exclude <label>] <cmake options...>
run() {
  build="$root/build/$1"; shift
  target=all; label=""; exclude=""
  if [ "${1:-}" = --target ]; then target=$2; label=$4; shift 4; fi
  if [ "${1:-}" = --exclude ]; then exclude=$2; shift 2; fi
  start=$(date +%s)
  cmake -S "$root" -B "$build" -G Ninja "$@"
  cmake --build "$build" -j "$jobs" --target "$target"
  built=$(date +%s)
  (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 900 ${label:+-L "$label"} ${exclude:+-LE "$exclude"})
  line="$(basename "$build"): build $((built - start)) s, tests $(($(date +%s) - built)) s"
  echo "$line"
  summary="$summary$line
"
}

run release -DCMAKE_BUILD_TYPE=Release -DLYRN_BUILD_BENCHMARKS=OFF
fuzz=OFF
if [ "${LYRN_SKIP_FUZZ:-0}" != 1 ]; then fuzz=ON; fi
if [ "${LYRN_SKIP_SANITIZERS:-0}" != 1 ]; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/tools/lsan-suppressions.txt" \
    run asan --exclude gui-heavy \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DLYRN_SANITIZERS=address,undefined -DLYRN_BUILD_BENCHMARKS=OFF \
      -DLYRN_BUILD_FUZZERS=$fuzz -DLYRN_FUZZ_SECONDS=60 -DLYRN_FUZZ_RUNS=2000
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    run tsan --target lyrn_thread_tests --label threads \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRN_SANITIZERS=thread \
      -DLYRN_BUILD_PLUGINS=OFF -DLYRN_BUILD_GUI=OFF -DLYRN_BUILD_BENCHMARKS=OFF
elif [ "$fuzz" = ON ]; then
  run fuzz --target lyrn_fuzzers --label fuzz \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLYRN_BUILD_FUZZERS=ON -DLYRN_FUZZ_SECONDS=60 -DLYRN_FUZZ_RUNS=2000 \
    -DLYRN_BUILD_TESTS=OFF -DLYRN_BUILD_PLUGINS=OFF -DLYRN_BUILD_GUI=OFF -DLYRN_BUILD_BENCHMARKS=OFF
fi

# The Windows x64 build (MinGW-w64, cmake/WindowsCross.cmake), in a wine
# session of its own started inside this X session (tools/wine-session.sh):
# every test that needs no X display of its own runs under wine, then the
# Linux build's tests that compare the Windows plug-ins with it (the demo
# render through the Windows VST3 and VST2, the editor's window at 1040 x 701).
if [ "${LYRN_SKIP_WINDOWS:-0}" != 1 ]; then
  windows="$root/build/windows"
  mkdir -p "$windows"
  trap '"$root/tools/wine-session.sh" stop "$windows"; stop_display' EXIT
  "$root/tools/wine-session.sh" start "$windows"
  run windows --exclude "display|gui-heavy" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/WindowsCross.cmake" -DCMAKE_BUILD_TYPE=Release -DLYRN_BUILD_BENCHMARKS=OFF
  start=$(date +%s)
  (cd "$root/build/release" && LYRN_WINDOWS_BUILD="$windows" \
     ctest --output-on-failure --timeout 900 -R '^(WindowsBuild|DisplayWindowsEditor)\.')
  line="windows against linux: tests $(($(date +%s) - start)) s"
  echo "$line"
  summary="$summary$line
"
  "$root/tools/wine-session.sh" stop "$windows"
fi

printf '%s' "$summary"
echo "total: $(($(date +%s) - started)) s"
