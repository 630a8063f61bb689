#include "tests/gui/support/HostedEditor.h"

#include "editor/Lyrn2_GUI.h"
#include "editor/Lyrn2_PluginFrameComponent.h"
#include "editor/LayoutBoxes.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowsBuild.h"

#include <csignal>

namespace lyrntest
{
namespace
{
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;

    return true;
}
bool oneColour (const juce::Image& image)
{
    const juce::Image::BitmapData d (image, juce::Image::BitmapData::readOnly);
    const auto first = d.getPixelColour (0, 0);

    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            if (d.getPixelColour (x, y) != first)
                return false;

    return true;
}
} // namespace

bool HostedEditor::available()
{
#if defined(LYRN_HOST_PATH) && defined(LYRN_VST3_PATH) && defined(LYRN_VST2_PATH) && JUCE_LINUX
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
           && juce::File (LYRN_HOST_PATH).existsAsFile() && juce::File (LYRN_VST3_PATH).exists()
           && juce::File (LYRN_VST2_PATH).existsAsFile();
#else
    return false;
#endif
}

juce::Point<int> HostedEditor::naturalSize()
{
    return { LayoutBoxes::backgroundWidth,
             LayoutBoxes::backgroundHeight + Lyrn2_PluginFrameComponent::headerHeight + Lyrn2_PluginFrameComponent::footerHeight };
}

HostedEditor::HostedEditor (const juce::File& root, juce::Point<int> windowSize, const juce::File& chunk, Format f)
    : dataRoot (root), stateChunk (chunk),
      outputFile (root.getSiblingFile (root.getFileName() + "-host.txt")),
      captureFile (root.getSiblingFile (root.getFileName() + "-capture.png")),
      size (windowSize), format (f)
{
}

HostedEditor::~HostedEditor()
{
    if (host != nullptr && host->isRunning())
    {
        // Asked to end, the host closes its windows; killed, it would leave its
        // shared-memory images to the system.
        juce::String pid;

       #if JUCE_LINUX
        const auto asked = windowId.isNotEmpty() && run ({ "xdotool", "getwindowpid", windowId }, &pid)
                           && pid.trim().getIntValue() > 0 && ::kill ((pid_t) pid.trim().getIntValue(), SIGTERM) == 0;
       #else
        const auto asked = false;
       #endif

        if (! asked || ! host->waitForProcessToFinish (lyrntest::deadlineMs))
            host->kill();

        // Gone from the server before the next test looks at the window tree.
        if (windowId.isNotEmpty())
            pumpUntil ([&] { return ! run ({ "xdotool", "getwindowname", windowId }); });
    }

    outputFile.deleteFile();
    captureFile.deleteFile();
}

bool HostedEditor::run (const juce::StringArray& command, juce::String* output)
{
    // Each tool ends within 10 s or is killed: a capture left waiting (its window
    // gone mid-capture) holds the X server's grab and stalls every other client.
    juce::StringArray bounded { "timeout", "-s", "KILL", "10" };
    bounded.addArray (command);
    juce::ChildProcess process;

    if (! process.start (bounded, output != nullptr ? juce::ChildProcess::wantStdOut : 0))
        return false;

    const auto text = output != nullptr ? process.readAllProcessOutput() : juce::String();

    if (! process.waitForProcessToFinish (15000))
    {
        process.kill();
        return false;
    }

    if (process.getExitCode() != 0)
        return false;

    if (output != nullptr)
        *output = text;

    return true;
}

juce::String HostedEditor::output() const
{
    return outputFile.loadFileAsString();
}

bool HostedEditor::open()
{
#if defined(LYRN_HOST_PATH) && defined(LYRN_VST3_PATH) && defined(LYRN_VST2_PATH)
    // The host reads its data root from the environment; the output goes to
    // a file, read while it runs.
    const auto windows = format == Format::windowsVst3;
    const auto pathFor = [windows] (const juce::File& f) { return windows ? WindowsBuild::path (f) : f.getFullPathName(); };
    setEnvironment ("LYRN_DATA_ROOT", pathFor (dataRoot));
    juce::StringArray command { "sh", "-c", "out=$1; shift; exec \"$@\" >\"$out\" 2>&1", "sh", outputFile.getFullPathName() };

    // A notification stays while it is captured: two captures on a loaded
    // machine can take longer than its real stay. The host's alone.
    command.addArray ({ "env", juce::String (Lyrn2_GUI::holdNotificationsVariable) + "=1" });

    if (windows)
    {
        command.addArray (WindowsBuild::wine());
        command.addArray ({ WindowsBuild::hostTool().getFullPathName(), WindowsBuild::path (WindowsBuild::vst3()) });
    }
    else
        command.addArray ({ LYRN_HOST_PATH, format == Format::vst2 ? LYRN_VST2_PATH : LYRN_VST3_PATH });

    command.addArray ({ "--editor", "--size", juce::String (size.x) + "x" + juce::String (size.y) });

    if (stateChunk != juce::File())
        command.addArray ({ "--state", pathFor (stateChunk) });

    host = std::make_unique<juce::ChildProcess>();

    if (! host->start (command, 0))
    {
        problemText = "the host tool did not start";
        return false;
    }

    const auto painted = "painted " + juce::String (size.x) + " x " + juce::String (size.y);

    // Loading the plug-in and drawing its editor took over 30 s in a second
    // process on a machine whose cores were all busy: the bound only ends a
    // wait that failed.
    if (! pumpUntil ([&] { return output().contains (painted) || ! host->isRunning(); }, 120000) || ! output().contains (painted))
    {
        problemText = "the host did not say \"" + painted + "\"; it printed:\n" + output().fromFirstOccurrenceOf ("parameters:", true, false);
        return false;
    }

    // The host tool's one visible window (the editor draws into a child of
    // it), mapped by the window manager in its own time.
    juce::String found;

    if (! pumpUntil ([&] { return run ({ "xdotool", "search", "--onlyvisible", "--name", "^Lyrn IV$" }, &found)
                                  && found.trim().isNotEmpty(); }, 30000))
    {
        problemText = "no window named Lyrn IV";
        return false;
    }

    windowId = juce::StringArray::fromLines (found.trim())[0];
    run ({ "xdotool", "mousemove", "0", "0" });
    return true;
#else
    problemText = "built without the plug-in";
    return false;
#endif
}

juce::Point<int> HostedEditor::scaled (juce::Point<int> natural) const
{
    const auto scale = (double) size.x / naturalSize().x;
    return { juce::roundToInt (natural.x * scale), juce::roundToInt (natural.y * scale) };
}

bool HostedEditor::click (juce::Point<int> natural)
{
    const auto p = scaled (natural);
    const bool clicked = run ({ "xdotool", "mousemove", "--window", windowId, juce::String (p.x), juce::String (p.y), "click", "1" });
    run ({ "xdotool", "mousemove", "0", "0" });
    return clicked;
}

bool HostedEditor::drag (juce::Point<int> from, juce::Point<int> to)
{
    const auto a = scaled (from), b = scaled (to);
    juce::StringArray command { "xdotool", "mousemove", "--window", windowId, juce::String (a.x), juce::String (a.y), "mousedown", "1" };

    // In steps, as a hand moves: each one a motion event of its own.
    for (int step = 1; step <= 8; ++step)
        command.addArray ({ "mousemove", "--window", windowId, juce::String (a.x + (b.x - a.x) * step / 8),
                            juce::String (a.y + (b.y - a.y) * step / 8), "sleep", "0.02" });

    command.addArray ({ "mouseup", "1" });
    const bool dragged = run (command);
    run ({ "xdotool", "mousemove", "0", "0" });
    return dragged;
}

bool HostedEditor::type (const juce::String& text)
{
    return run ({ "xdotool", "type", "--clearmodifiers", "--", text });
}

bool HostedEditor::key (const juce::String& keys)
{
    return run ({ "xdotool", "key", "--clearmodifiers", keys });
}

bool HostedEditor::windowShows (const juce::String& name)
{
    juce::String found;
    return run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$" }, &found) && found.trim().isNotEmpty();
}

bool HostedEditor::windowHasFocus (const juce::String& name)
{
    juce::String found, focused;
    return run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$" }, &found)
           && run ({ "xdotool", "getwindowfocus" }, &focused)
           && found.trim().isNotEmpty()
           && juce::StringArray::fromLines (found.trim()).contains (focused.trim());
}

juce::Image HostedEditor::capture()
{
    captureFile.deleteFile();

    if (! run ({ "import", "-window", windowId, "png:" + captureFile.getFullPathName() }))
        return {};

    return juce::SoftwareImageType().convert (juce::ImageFileFormat::loadFrom (captureFile).convertedToFormat (juce::Image::ARGB));
}

juce::Image HostedEditor::stillFrame (int timeoutMs)
{
    auto previous = capture();
    juce::Image still;
    auto next = juce::Time::getMillisecondCounterHiRes() + 500.0;

    pumpUntil ([&]
    {
        if (juce::Time::getMillisecondCounterHiRes() < next)
            return false;

        auto current = capture();

        // A window the plug-in has not drawn yet is one colour, and still too.
        if (sameImage (previous, current) && ! oneColour (current))
        {
            still = current;
            return true;
        }

        previous = current;
        next = juce::Time::getMillisecondCounterHiRes() + 500.0;
        return false;
    }, timeoutMs);

    return still;
}
} // namespace lyrntest
