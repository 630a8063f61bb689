#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane::gui
{
/** The least text the editor draws. The window first opens at 0.4 of its
    natural size (1040 wide), where capitals under 6 px no longer read:
    every text drawn at the natural size has capitals of at least 15 px.
    Message thread (fonts resolve their faces there). */
class ReadableText
{
public:
    /** The least capital height, in natural pixels. */
    static constexpr float leastCapitals = 15.0f;

    /** The height of a capital of the font's face, in the font's own pixels,
        measured on the face's outline of "H". */
    static float capitalHeight (const juce::Font& font);

    /** The least font height of that face whose capitals are leastCapitals
        high. */
    static float leastHeight (const juce::Font& font);

    /** The least font height of that face whose capitals are that high,
        rounded up to a tenth. */
    static float heightForCapitals (const juce::Font& font, float capitals);

    /** The font, raised to leastHeight when it is smaller. */
    static juce::Font atLeastReadable (const juce::Font& font);
};
} // namespace corvane::gui
