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
        return process.start (command, 0) && process.waitForProcessToFinish (lyrntest::deadlineMs) && process.getExitCode() == 0;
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
        return pumpUntil ([&] { return window.isShowing(); });
    }

    static bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

    /** Gives a shown window the keyboard focus and waits until JUCE has heard
        so (its peer focused, the process in the foreground). The focus is set
        on the server directly, not asked of the window manager, and asked
        again only while the server says another window has it. False when it
        did not come within timeoutMs. */
    static bool focus (juce::Component& window, int timeoutMs = 60000);

    /** Hands JUCE the X events that Xlib has already read from the connection.
        Any round trip (an XSync in a repaint, an XGetInputFocus) reads what
        the server sent meanwhile into Xlib's queue, and JUCE reads that queue
        only when its poll finds the connection readable: an event read that
        way waits there until some later one arrives. */
    static void deliverQueuedEvents();
};
} // namespace lyrntest
