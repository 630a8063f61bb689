#!/bin/sh
# The one command that remakes the GUI tests' reference PNGs
# (tests/gui/references) from a build folder (default build/release): builds
# the GUI tests and what the window tests host, then runs the headless and the
# display tests with LYRN_UPDATE_REFERENCES=1, under which each comparison
# stores its capture as the reference, uncompared. Nothing else writes a
# reference. Lists the changed files at the end: look at them before
# committing.
#
# Given the Windows build (cmake/WindowsCross.cmake) and, second, a Linux
# build (default build/release), it runs the headless GUI tests under wine and
# the Linux build's test of the Windows editor's window, which write
# references/windows/<name>.png only where the shared reference does not hold
# within the tolerance (and remove those no longer needed): remake the shared
# ones first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$root/build/release"}" && pwd)
linux_build=$(cd "${2:-"$root/build/release"}" && pwd)

. "$root/tools/test-display.sh"

status=0
if grep -q '^CMAKE_TOOLCHAIN_FILE:.*/WindowsCross.cmake$' "$build/CMakeCache.txt" 2>/dev/null; then
  cmake --build "$build" --target lyrn_gui_tests lyrn-host LyrnIV_VST3
  cmake --build "$linux_build" --target lyrn_gui_tests
  "$root/tools/wine-session.sh" start "$build"
  (cd "$build" && LYRN_UPDATE_REFERENCES=1 ctest -L '^gui$' --output-on-failure) || status=$?
  (cd "$linux_build" && LYRN_UPDATE_REFERENCES=1 LYRN_WINDOWS_BUILD="$build" \
     ctest -R '^DisplayWindowsEditor\.' --output-on-failure) || status=$?
  "$root/tools/wine-session.sh" stop "$build"
else
  cmake --build "$build" --target lyrn_gui_tests lyrn-host LyrnIV_VST3
  (cd "$build" && LYRN_UPDATE_REFERENCES=1 ctest -L 'gui|display' --output-on-failure) || status=$?
fi
echo "changed references:"
git -C "$root" status --short -- tests/gui/references
exit $status
