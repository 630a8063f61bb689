#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace corvane::gui
{
/** The controller number a learnable control draws over itself while MIDI
    learn is on: "--" when unmapped. Shared by the one- and two-layer mix-ins,
    which differ only in colours and in how far a step shrinks the font. */
class MidiLearnLabel
{
public:
    static juce::String getText (int controller);

    /** The label's font at a height: the GUI's own "Sintony" face, whatever
        look-and-feel is in force. */
    static juce::Font makeFont (float height);

    /** The font to draw text with in a box of that width: the start height
        reduced in steps of `step` until the text's width, rounded up to a
        whole pixel, fits, but never below leastHeight (nor starting below
        it): at that height a text still too wide is narrowed to the box, as
        an ellipsis would leave nothing of a number. Nothing for an empty box
        or a start height that is not positive. */
    static std::optional<juce::Font> fitFont (const juce::String& text, float boxWidth, float startHeight, float step);

    /** The smallest height the fitting gives: capitals that still read at the
        window's first-open size. */
    static float leastHeight();
};
} // namespace corvane::gui
