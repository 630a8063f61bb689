#!/bin/sh
# Runs a Windows program under wine for ctest and the build (the emulator that
# cmake/WindowsCross.cmake names):
#   tools/wine-run.sh <wine> <program.exe> [arguments...]
#
# Now and then wine ends within a few milliseconds without having started the
# program, printing nothing. Every program run so marks its start first thing
# (tools/StartedMark.h) in the file LYRN_STARTED_MARK names: a run
# that left no mark is started again, three runs at most, and fails when the
# program never started. A program that started keeps its result: a test that
# ran and failed is a failure, never run again.
set -u

if [ $# -lt 2 ]; then
  echo "usage: $0 <wine> <program> [arguments...]" >&2
  exit 2
fi

wine=$1
shift
mark_folder=$(mktemp -d) || exit 1
trap 'rm -rf "$mark_folder"' EXIT
mark="$mark_folder/started"
# The program sees the folder through wine's drive Z:, the Unix root.
LYRN_STARTED_MARK="Z:$(printf '%s' "$mark" | tr / '\\')"
export LYRN_STARTED_MARK

runs=0
while :; do
  runs=$((runs + 1))
  "$wine" "$@"
  status=$?
  [ -e "$mark" ] && exit $status
  [ $runs -ge 3 ] && break
  echo "wine-run: wine ended (status $status) before $1 started; starting it again" >&2
done

echo "wine-run: $1 never started under wine in $runs runs" >&2
[ $status -ne 0 ] && exit $status
exit 1
