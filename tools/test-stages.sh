# Sourced by the test scripts (the caller sets root and jobs): the test stages,
# each one call of run_stage. A stage configures its build folder with every
# CMake option it relies on, whatever an earlier configure left in the cache
# (tools/setup.sh leaves build/release without tests), builds, and runs its
# tests; a stage in which no test runs fails.
#
# A stage function takes run_stage's options, which override the stage's own:
#   --folder <build folder>   (default: $build_root/<stage>)
#   --target "<targets>"      what to build (default: all)
#   --label <regex>           only the tests with a matching label (ctest -L)
#   --exclude <regex>         not the tests with a matching label (ctest -LE)
#   --tests <regex>           only the tests with a matching name (ctest -R)
# It answers non-zero when the stage failed. stage_summary then holds a line
# per stage run so far and failed_stage names the first that failed;
# print_stage_summary prints them with the total seconds.

build_root=${build_root:-"$root/build"}
stages_started=$(date +%s)
stage_summary=""
failed_stage=""

# run_stage <name> [options] -- <cmake options...>
run_stage() {
  stage_name=$1; shift
  stage_folder="$build_root/$stage_name"; stage_target=all
  stage_label=""; stage_exclude=""; stage_tests=""

  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case $1 in
      --folder) stage_folder=$2 ;;
      --target) stage_target=$2 ;;
      --label) stage_label=$2 ;;
      --exclude) stage_exclude=$2 ;;
      --tests) stage_tests=$2 ;;
      *) echo "run_stage: unknown option $1" >&2; return 2 ;;
    esac
    shift 2
  done

  [ $# -gt 0 ] && shift
  stage_start=$(date +%s)

  # shellcheck disable=SC2086 # the targets are a list
  if ! cmake -S "$root" -B "$stage_folder" -G Ninja "$@" \
     || ! cmake --build "$stage_folder" -j "$jobs" --target $stage_target; then
    stage_record "$stage_name: build failed after $(($(date +%s) - stage_start)) s" "$stage_name (build)"
    return 1
  fi

  stage_built=$(date +%s)

  if ! (cd "$stage_folder" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 900 \
          ${stage_label:+-L "$stage_label"} ${stage_exclude:+-LE "$stage_exclude"} ${stage_tests:+-R "$stage_tests"}); then
    stage_record "$stage_name: build $((stage_built - stage_start)) s, tests failed after $(($(date +%s) - stage_built)) s" \
                 "$stage_name (tests)"
    return 1
  fi

  stage_record "$stage_name: build $((stage_built - stage_start)) s, tests $(($(date +%s) - stage_built)) s"
}

# stage_record <summary line> [<failed stage>]
stage_record() {
  echo "$1"
  stage_summary="$stage_summary$1
"
  if [ -n "${2:-}" ] && [ -z "$failed_stage" ]; then failed_stage=$2; fi
}

print_stage_summary() {
  printf '%s' "$stage_summary"
  if [ -n "$failed_stage" ]; then echo "failed: $failed_stage"; fi
  echo "total: $(($(date +%s) - stages_started)) s"
}

# Release: everything, the display and gui-heavy tests included; no benchmarks
# (ctest does not run them).
stage_release() {
  run_stage release "$@" -- \
    -DCMAKE_BUILD_TYPE=Release -DLYRN_SANITIZERS= \
    -DLYRN_BUILD_TESTS=ON -DLYRN_BUILD_PLUGINS=ON -DLYRN_BUILD_GUI=ON \
    -DLYRN_BUILD_FUZZERS=OFF -DLYRN_BUILD_BENCHMARKS=OFF
}

# AddressSanitizer and UndefinedBehaviorSanitizer with clang, all but the
# gui-heavy tests, with the fuzz targets built in the same tree (their coverage
# instrumentation costs the tests little, a separate tree would cost a whole
# build) unless LYRN_SKIP_FUZZ=1.
stage_asan() {
  stage_fuzzers=ON
  if [ "${LYRN_SKIP_FUZZ:-0}" = 1 ]; then stage_fuzzers=OFF; fi
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/tools/lsan-suppressions.txt" \
    run_stage asan --exclude gui-heavy "$@" -- \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DLYRN_SANITIZERS=address,undefined \
      -DLYRN_BUILD_TESTS=ON -DLYRN_BUILD_PLUGINS=ON -DLYRN_BUILD_GUI=ON -DLYRN_BUILD_BENCHMARKS=OFF \
      -DLYRN_BUILD_FUZZERS=$stage_fuzzers -DLYRN_FUZZ_SECONDS=60 -DLYRN_FUZZ_RUNS=2000
}

# Only the threaded tests, under ThreadSanitizer, without the GUI.
stage_tsan() {
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    run_stage tsan --target lyrn_thread_tests --label threads "$@" -- \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRN_SANITIZERS=thread \
      -DLYRN_BUILD_TESTS=ON -DLYRN_BUILD_PLUGINS=OFF -DLYRN_BUILD_GUI=OFF \
      -DLYRN_BUILD_FUZZERS=OFF -DLYRN_BUILD_BENCHMARKS=OFF
}

# The Windows x64 build (MinGW-w64, cmake/WindowsCross.cmake), in a wine
# session of its own started inside the X session (tools/wine-session.sh):
# every test that needs no X display of its own runs under wine, then the
# release build's tests that compare the Windows plug-ins with it (the demo
# render through the Windows VST3 and VST2, the editor's window at 1040 x 701):
# run it after the release stage.
stage_windows() {
  windows_folder="$build_root/windows"
  mkdir -p "$windows_folder"
  # The session ends with the script whatever stops it, as the display does.
  trap '"$root/tools/wine-session.sh" stop "$windows_folder"; stop_display' EXIT
  if ! "$root/tools/wine-session.sh" start "$windows_folder"; then
    stage_record "windows: the wine session did not start" "windows (wine)"
    return 1
  fi
  windows_status=0
  # Each test program runs whole, as one ctest test (cmake/LyrnGTests.cmake),
  # through tools/wine-run.sh, which starts it again
  # only when wine ended before the program started (now and then wine ends
  # within 10 ms, printing nothing); a test that ran and failed fails the stage.
  run_stage windows --folder "$windows_folder" --exclude "display|gui-heavy" "$@" -- \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/WindowsCross.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DLYRN_SANITIZERS= -DLYRN_BUILD_TESTS=ON -DLYRN_BUILD_PLUGINS=ON -DLYRN_BUILD_GUI=ON \
    -DLYRN_BUILD_FUZZERS=OFF -DLYRN_BUILD_BENCHMARKS=OFF || windows_status=1
  if [ $windows_status = 0 ]; then
    compare_start=$(date +%s)
    if (cd "$build_root/release" && LYRN_WINDOWS_BUILD="$windows_folder" \
          ctest --output-on-failure --no-tests=error --timeout 900 -R '^(WindowsBuild|DisplayWindowsEditor)\.'); then
      stage_record "windows against release: tests $(($(date +%s) - compare_start)) s"
    else
      stage_record "windows against release: tests failed after $(($(date +%s) - compare_start)) s" \
                   "windows against release (tests)"
      windows_status=1
    fi
  fi
  "$root/tools/wine-session.sh" stop "$windows_folder"
  return $windows_status
}

# The fuzz targets alone (libFuzzer with clang, which adds both sanitizers),
# for a run that leaves the sanitizer stages out.
stage_fuzz() {
  run_stage fuzz --target lyrn_fuzzers --label fuzz "$@" -- \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLYRN_SANITIZERS= -DLYRN_BUILD_FUZZERS=ON -DLYRN_FUZZ_SECONDS=60 -DLYRN_FUZZ_RUNS=2000 \
    -DLYRN_BUILD_TESTS=OFF -DLYRN_BUILD_PLUGINS=OFF -DLYRN_BUILD_GUI=OFF -DLYRN_BUILD_BENCHMARKS=OFF
}
