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
        it), and never narrowed. Nothing for an empty box or a start height
        that is not positive. */
    static std::optional<juce::Font> fitFont (const juce::String& text, float boxWidth, float startHeight, float step);

    /** What a box of that width shows of the text in that font: the text
        whole where it fits, else as much of its head as fits before an
        ellipsis, else the ellipsis alone. JUCE cuts a text of three
        characters or fewer without an ellipsis, which showed 127 as "12". */
    static juce::String fitText (const juce::String& text, const juce::Font& font, float boxWidth);

    /** Draws the text centred in the box in the current colour, in the
        fitted font, shortened as fitText says. */
    static void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, float startHeight, float step);

    /** The least capital height a label's font shrinks to, in natural
        pixels: 5 px at the window's first-open size, a little under the
        least of its other text (ReadableText), so that the label box of
        every button of 56 px or more (the middle 0.6 of it) and of each
        effect's 40 px LED (its whole width) holds a controller of three
        digits (33 px) whole. */
    static constexpr float leastCapitals = 12.5f;

    /** The smallest height the fitting gives: capitals of leastCapitals. */
    static float leastHeight();
};
} // namespace corvane::gui
