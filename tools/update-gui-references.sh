#!/bin/sh
# Remakes the GUI tests' reference PNGs (tests/gui/references) from a build
# folder (default build/release): builds lyrn_gui_tests, then runs the
# headless GUI tests with LYRN_UPDATE_REFERENCES=1, under which each
# comparison stores its rendering as the reference instead of comparing.
# Look at the changed images before committing them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/release"}
cmake --build "$build" --target lyrn_gui_tests
cd "$build" && LYRN_UPDATE_REFERENCES=1 ctest -L gui --output-on-failure
