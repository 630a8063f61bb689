#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace lyrntest
{
/** Reads back what the X server shows of a component's window, through a
    connection of its own (no JUCE internals). */
class WindowPixels
{
public:
    /** The pixel at a point of the component's window (physical pixels), or
        nothing while the window is not on screen. */
    static std::optional<juce::Colour> read (juce::Component& component, juce::Point<int> position);

    /** Whether the server keeps the window's pixels in place through a resize
        (north-west bit gravity). */
    static bool keepsContentsOnResize (juce::Component& component);
};
} // namespace lyrntest
