#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane
{
/** A typeface read from TrueType font data by our own reader, not by the
    platform's font engine, so that every platform draws the same glyphs with
    the same metrics. (Windows' engine sized a face by its Windows ascent and
    descent, and under wine gave some letters another letter's outline.)

    It reads what FreeType reads from the file unscaled and unhinted: the
    outlines of the glyph table (composite glyphs included), the advances of
    the horizontal metrics and the ascent and descent of the horizontal
    header, and makes glyphs of them as JUCE's FreeType typeface does (the
    same paths, in units of ascent + descent), so a face draws here exactly
    as it drew through FreeType. Kerning is not read: JUCE reads only the
    legacy kerning table, which our faces do not have.

    Every character the face maps is loaded when it is made; nothing changes
    afterwards, so threads may draw with it at once. A character it does not
    map draws from JUCE's fallback face. */
class TrueTypeTypeface : public juce::CustomTypeface
{
public:
    /** The face in this data, or nullptr when the data is not a TrueType
        font this reader can use (a damaged or cut table, PostScript
        outlines, no Unicode character map, no glyph at all). The data is
        copied from as needed and not kept. */
    static juce::Typeface::Ptr create (const void* data, size_t size);

    /** The characters the face has glyphs for, in order. */
    const juce::Array<juce::juce_wchar>& getCharacters() const { return characters; }

private:
    TrueTypeTypeface() = default;

    juce::Array<juce::juce_wchar> characters;
};
} // namespace corvane
