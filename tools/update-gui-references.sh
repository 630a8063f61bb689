#!/bin/sh
# The one command that remakes the GUI tests' reference PNGs
# (tests/gui/references) from a build folder (default build/release):
# configures it as the release test stage does (tests on, whatever the cache
# held), builds the GUI tests and what the window tests host, then runs the
# headless and the display tests (labels gui and display, not gui-heavy) with
# LYRN_UPDATE_REFERENCES=1, under which each comparison stores its capture as
# the reference, uncompared. Nothing else writes a reference. Lists the changed
# files at the end: look at them before committing.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"

. "$root/tools/test-stages.sh"

folder=$(realpath -m "${1:-$root/build/release}")

. "$root/tools/test-display.sh"

status=0
LYRN_UPDATE_REFERENCES=1 stage_release --folder "$folder" --target "lyrn_gui_tests lyrn-host LyrnIV_VST3" \
  --label '^(gui|display)$' || status=1
print_stage_summary
echo "changed references:"
git -C "$root" status --short -- tests/gui/references
exit $status
