#!/bin/sh
# The one command that remakes the GUI tests' reference PNGs
# (tests/gui/references) from a build folder (default build/release):
# configures it as the release test stage does (tests on, whatever the cache
# held), builds the GUI tests and what the window tests host, then runs the
# headless, the display and the heavy tests (labels gui, display, gui-heavy) with
# LYRN_UPDATE_REFERENCES=1, under which each comparison stores its capture as
# the reference, uncompared. Nothing else writes a reference. Lists the changed
# files at the end: look at them before committing.
#
# Given the Windows build (a folder configured with cmake/WindowsCross.cmake)
# and, second, the release build (default build/release), it runs the
# headless GUI tests under wine and the release build's test of the Windows
# editor's window, which write references/windows/<name>.png only where the
# shared reference does not hold within the tolerance (and remove those no
# longer needed): remake the shared ones first.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"

. "$root/tools/test-stages.sh"

folder=$(realpath -m "${1:-$root/build/release}")
release_folder=$(realpath -m "${2:-$root/build/release}")

. "$root/tools/test-display.sh"

status=0
if grep -q '^CMAKE_TOOLCHAIN_FILE:.*/WindowsCross.cmake$' "$folder/CMakeCache.txt" 2>/dev/null; then
  cmake --build "$folder" --target lyrn_gui_tests lyrn-host LyrnIV_VST3 || exit 1
  cmake --build "$release_folder" --target lyrn_gui_tests || exit 1
  trap '"$root/tools/wine-session.sh" stop "$folder"; stop_display' EXIT
  "$root/tools/wine-session.sh" start "$folder" || exit 1
  (cd "$folder" && LYRN_UPDATE_REFERENCES=1 ctest --no-tests=error -j "$jobs" -L '^gui$' --output-on-failure) || status=1
  (cd "$release_folder" && LYRN_UPDATE_REFERENCES=1 LYRN_WINDOWS_BUILD="$folder" \
     ctest --no-tests=error -R '^DisplayWindowsEditor\.' --output-on-failure) || status=1
else
  LYRN_UPDATE_REFERENCES=1 stage_release --folder "$folder" --target "lyrn_gui_tests lyrn-host LyrnIV_VST3" \
    --label '^(gui|display|gui-heavy)$' || status=1
  print_stage_summary
fi
echo "changed references:"
git -C "$root" status --short -- tests/gui/references
exit $status
