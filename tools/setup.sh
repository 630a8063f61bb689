#!/bin/sh
# Installs the packages, builds the plug-ins and tools, installs the plug-ins
# to ~/.vst3 and ~/.vst, and renders a demo through the built VST3.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
jobs=$(nproc)

"$root/tools/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYRN_BUILD_TESTS=OFF -DLYRN_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$jobs"

# Our own content (sample banks, bank catalogue, resource container, factory
# patches) is generated into the build folder, then copied into the
# machine-wide folder (JUCE's common application-data folder); only that copy
# may need sudo.
stage="$build/content"
rm -rf "$stage"
"$build/tools/lyrn-generate" "$stage"
target=$("$build/tools/lyrn-generate" --print-install-folder)
if mkdir -p "$target" 2>/dev/null && [ -w "$target" ]; then sudo=""; else sudo="sudo"; fi
$sudo mkdir -p "$target"
$sudo cp -R "$stage/CommonAppData/Corvane/Lyrn IV/." "$target/"
echo "Installed the sample banks, factory patches and resources to $target"

artefacts="$build/plugin/LyrnIV_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.vst"
rm -rf "$HOME/.vst3/Lyrn IV.vst3"
cp -R "$artefacts/VST3/Lyrn IV.vst3" "$HOME/.vst3/"
cp "$artefacts/VST/libLyrn IV.so" "$HOME/.vst/Lyrn IV.so"

"$build/tools/lyrn-host" "$HOME/.vst3/Lyrn IV.vst3" --out "$root/lyrn-demo.wav" > /dev/null
echo "Installed Lyrn IV to ~/.vst3 and ~/.vst; demo written to $root/lyrn-demo.wav"
