#!/bin/sh
# The test stages' own check (tools/test-stages.sh), on a scratch build folder
# configured without tests, as tools/setup.sh leaves build/release: the release
# stage turns the tests on and runs them; a stage in which no test runs fails,
# and the summary names it with the total. Nothing is compiled: the stage
# builds a target that compiles nothing and runs a test that needs no build.
#   test-stages-check.sh <source folder>
set -u
root=$1
jobs=1
build_root=$(mktemp -d)
trap 'rm -rf "$build_root"' EXIT

fail() {
  echo "FAILED: $1"
  [ -n "${2:-}" ] && cat "$2"
  exit 1
}

. "$root/tools/test-stages.sh"

cmake -S "$root" -B "$build_root/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLYRN_BUILD_TESTS=OFF -DLYRN_BUILD_BENCHMARKS=OFF > "$build_root/setup.log" 2>&1 \
  || fail "the scratch folder did not configure" "$build_root/setup.log"

# A test that only exists with LYRN_BUILD_TESTS on, and needs nothing built.
cheap="--target list_install_components --tests ^GuiIncludesNoEngineHeader$"

# shellcheck disable=SC2086
stage_release $cheap > "$build_root/ran.log" 2>&1 || fail "the release stage failed" "$build_root/ran.log"
grep -q "LYRN_BUILD_TESTS:BOOL=ON" "$build_root/release/CMakeCache.txt" || fail "the stage left the tests off"
grep -q "100% tests passed, 0 tests failed out of 1" "$build_root/ran.log" || fail "the stage ran no test" "$build_root/ran.log"

# shellcheck disable=SC2086
if stage_release $cheap --tests '^NoSuchTest$' > "$build_root/none.log" 2>&1; then
  fail "a stage that ran no test passed" "$build_root/none.log"
fi

print_stage_summary > "$build_root/summary.log"
grep -q "^release: build [0-9]* s, tests [0-9]* s$" "$build_root/summary.log" || fail "no line for the stage that passed" "$build_root/summary.log"
grep -q "^release: build [0-9]* s, tests failed after [0-9]* s$" "$build_root/summary.log" || fail "no line for the stage that failed" "$build_root/summary.log"
grep -q "^failed: release (tests)$" "$build_root/summary.log" || fail "the failed stage is not named" "$build_root/summary.log"
grep -q "^total: [0-9]* s$" "$build_root/summary.log" || fail "no total" "$build_root/summary.log"
echo "the stages turn their tests on and fail when none runs"
