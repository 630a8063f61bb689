#!/bin/sh
# Builds the project and runs every test, stage by stage (tools/test-stages.sh):
# release; AddressSanitizer and UndefinedBehaviorSanitizer with clang, the fuzz
# targets in the same tree; then only the threaded tests under ThreadSanitizer.
# LYRN_SKIP_SANITIZERS=1 leaves the sanitizer stages out (the fuzz targets then
# get a stage of their own), LYRN_SKIP_FUZZ=1 the fuzz targets,
# LYRN_SKIP_WINDOWS=1 the Windows stage. Stages named on
# the command line run instead: tools/run-tests.sh release tsan.
#
# Stops at the first stage that fails; either way it prints each stage's build
# and test seconds, the stage that failed and the total, and exits non-zero on
# a failure.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"

. "$root/tools/test-stages.sh"

stages="$*"

if [ -z "$stages" ]; then
  stages=release
  if [ "${LYRN_SKIP_SANITIZERS:-0}" != 1 ]; then
    stages="$stages asan tsan"
  elif [ "${LYRN_SKIP_FUZZ:-0}" != 1 ]; then
    stages="$stages fuzz"
  fi
  if [ "${LYRN_SKIP_WINDOWS:-0}" != 1 ]; then
    stages="$stages windows"
  fi
fi

for stage in $stages; do
  case $stage in
    release|asan|tsan|fuzz|windows) ;;
    *) echo "run-tests: unknown stage $stage (release, asan, tsan, fuzz, windows)" >&2; exit 2 ;;
  esac
done

"$root/tools/install-deps.sh" || { echo "run-tests: the packages could not be installed" >&2; exit 1; }

. "$root/tools/test-display.sh"

for stage in $stages; do
  "stage_$stage" || break
done

print_stage_summary
if [ -n "$failed_stage" ]; then exit 1; fi
