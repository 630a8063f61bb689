#pragma once

#include <juce_core/juce_core.h>

namespace lyrntest
{
/** The Windows build (cmake/WindowsCross.cmake) that Linux tests run under
    wine: its folder from LYRN_WINDOWS_BUILD, none when that is not set. The
    test command's Windows stage sets it, with the build's wine session up
    (tools/wine-session.sh). */
struct WindowsBuild
{
    static juce::File folder()
    {
        const auto path = juce::SystemStats::getEnvironmentVariable ("LYRN_WINDOWS_BUILD", {});
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    static juce::File hostTool() { return folder().getChildFile ("tools/lyrn-host.exe"); }
    static juce::File vst3() { return folder().getChildFile ("plugin/LyrnIV_artefacts/Release/VST3/Lyrn IV.vst3"); }
    static juce::File vst2() { return folder().getChildFile ("plugin/LyrnIV_artefacts/Release/VST/Lyrn IV.dll"); }
    static juce::File guiTests() { return folder().getChildFile ("tests/gui/lyrn_gui_tests.exe"); }

    /** Wine's name for a path of this machine (its drive Z: is the root). */
    static juce::String path (const juce::File& file)
    {
        return "Z:" + file.getFullPathName().replaceCharacter ('/', '\\');
    }

    /** The start of a command that runs a Windows program of the build, in
        the build's own wine prefix. */
    static juce::StringArray wine()
    {
        return { "env", "WINEPREFIX=" + folder().getChildFile ("wineprefix").getFullPathName(), "WINEDEBUG=-all", "wine" };
    }
};
} // namespace lyrntest
