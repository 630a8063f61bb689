#include "gui_lib/ReadableText.h"

#include <cmath>

namespace corvane::gui
{
float ReadableText::capitalHeight (const juce::Font& font)
{
    // Measured at a height where the outline's rounding does not matter.
    constexpr float probe = 100.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font.withHeight (probe), "H", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds().getHeight() * font.getHeight() / probe;
}

float ReadableText::leastHeight (const juce::Font& font)
{
    return heightForCapitals (font, leastCapitals);
}

float ReadableText::heightForCapitals (const juce::Font& font, float capitals)
{
    const auto ratio = capitalHeight (font.withHeight (1.0f));

    // A face without an "H" outline: its height stands for its capitals.
    if (! (ratio > 0.0f))
        return capitals;

    // Rounded up to a tenth, so that the capitals reach the height asked
    // for and the height reads as the number it is.
    return std::ceil (capitals / ratio * 10.0f) / 10.0f;
}

juce::Font ReadableText::atLeastReadable (const juce::Font& font)
{
    const auto least = leastHeight (font);
    return font.getHeight() < least ? font.withHeight (least) : font;
}
} // namespace corvane::gui
