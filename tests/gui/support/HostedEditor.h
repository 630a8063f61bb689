#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace lyrntest
{
/** The built VST3's editor in the host tool (lyrn-host --editor), a process
    of its own on the X display, driven and read as a user would: xdotool
    clicks at points of the editor's natural size scaled to the window, and
    ImageMagick's `import -window` captures of the window the plug-in draws
    into (no JUCE snapshot reaches it). The host reads the data root given
    (LYRN_DATA_ROOT) and, when given, a host state chunk. Message thread. */
class HostedEditor
{
public:
    /** The host tool and the plug-in were built, and there is an X display. */
    static bool available();

    /** The editor's natural size: what the scale of every point is taken from. */
    static juce::Point<int> naturalSize();

    /** vst3 and vst2: this build's plug-ins in its host tool. windowsVst3:
        the Windows build's VST3 in its host tool, under wine (WindowsBuild). */
    enum class Format { vst3, vst2, windowsVst3 };


    HostedEditor (const juce::File& dataRoot, juce::Point<int> windowSize, const juce::File& stateChunk = {},
                  Format format = Format::vst3);
    ~HostedEditor();

    /** Waits until the host says the editor painted at the asked size and
        finds its window. False (with the host's output in `problem()`) when
        either fails. */
    bool open();

    /** Clicks at a point of the editor's natural size, then moves the mouse
        off the window. */
    bool click (juce::Point<int> natural);

    /** Drags with the left button from one point of the natural size to another. */
    bool drag (juce::Point<int> from, juce::Point<int> to);

    /** Types the text with real X key events into whichever window has the
        X focus, as a user's keyboard does. */
    bool type (const juce::String& text);

    /** Presses keys (xdotool's names, e.g. "ctrl+a", "Return") on the X display. */
    bool key (const juce::String& keys);

    /** Whether a window of this exact name is shown (a window the plug-in
        opens at top level, such as its file chooser). */
    bool windowShows (const juce::String& name);

    /** Whether that window has the X keyboard focus (keys typed now go to it). */
    bool windowHasFocus (const juce::String& name);

    /** A still frame of the window: captures 0.5 s apart until two are
        equal (at most timeoutMs); invalid when none settles. */
    juce::Image stillFrame (int timeoutMs = 20000);

    /** One capture of the window as it is now; invalid when it failed. */
    juce::Image capture();

    /** What the host printed so far. */
    juce::String output() const;

    juce::String problem() const { return problemText; }

private:
    juce::Point<int> scaled (juce::Point<int> natural) const;
    bool run (const juce::StringArray& command, juce::String* output = nullptr);

    const juce::File dataRoot, stateChunk, outputFile, captureFile;
    const juce::Point<int> size;
    const Format format;
    std::unique_ptr<juce::ChildProcess> host;
    juce::String windowId, problemText;
};
} // namespace lyrntest
