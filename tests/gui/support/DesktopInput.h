#pragma once

#include "tests/support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lyrntest
{
/** Real input for the display tests: keys typed on the X display through
    xdotool, and mouse events handed to a window's peer as the
    windowing system would. */
struct DesktopInput
{
    /** Runs xdotool with these arguments and waits for it; false when it failed. */
    static bool xdotool (const juce::StringArray& arguments)
    {
        juce::ChildProcess process;
        juce::StringArray command { "xdotool" };
        command.addArray (arguments);
        return process.start (command, 0) && process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
    }

    /** A press (down) or release of the mouse at a point of the window's
        component, handed to its peer as the windowing system does. */
    static void press (juce::Component& window, juce::Point<float> position, bool down)
    {
        auto* peer = window.getPeer();
        jassert (peer != nullptr);
        const auto mods = down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    /** Puts a component on the desktop as a window with a title bar and waits
        until it shows; false when it did not. */
    static bool showAsWindow (juce::Component& window)
    {
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        return pumpUntil ([&] { return window.isShowing(); }, 10000);
    }

    static bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }
};
} // namespace lyrntest
