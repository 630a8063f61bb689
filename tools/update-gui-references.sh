#!/bin/sh
# The one command that remakes the GUI tests' reference PNGs
# (tests/gui/references) from a build folder (default build/release): builds
# the GUI tests and what the window tests host, then runs the headless and the
# display tests with LYRN_UPDATE_REFERENCES=1, under which each comparison
# stores its capture as the reference, uncompared. Nothing else writes a
# reference. Lists the changed files at the end: look at them before
# committing.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/release"}
cmake --build "$build" --target lyrn_gui_tests lyrn-host LyrnIV_VST3

. "$root/tools/test-display.sh"

status=0
(cd "$build" && LYRN_UPDATE_REFERENCES=1 ctest -L 'gui|display' --output-on-failure) || status=$?
echo "changed references:"
git -C "$root" status --short -- tests/gui/references
exit $status
