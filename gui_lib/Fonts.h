#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane::gui
{
/** The GUI's two typefaces, "Oswald" (regular, semi-bold, bold) and
    "Sintony" (regular, bold), read from the font files compiled into the GUI
    by our own reader (corvane::TrueTypeTypeface), never by the platform's
    font engine: every platform draws the same glyphs with the same metrics.

    JUCE asks the default look-and-feel for every typeface, so every
    look-and-feel of ours answers getTypefaceForFont with getTypefaceForFont
    here. JUCE's typeface cache keeps what it was told: a font resolved
    before such a look-and-feel became the default keeps its face until
    juce::Typeface::clearTypefaceCache(). */
class Fonts
{
public:
    /** Our face for a font named "Oswald" (its style picks regular, "SemiBold"
        or bold), "Oswald SemiBold" or "Sintony" (regular or bold), as a font
        made from one of our faces is (by its family and style); nullptr for
        any other name, or when that face's data does not load. */
    static juce::Typeface::Ptr find (const juce::Font& font);

    /** Our face for our names; the system's face for a name it has; the
        default sans-serif face otherwise (JUCE would give an empty face that
        draws no text). */
    static juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font);

    /** A font of that name, height and style, bound to our face from the
        start when the name is ours, so that which look-and-feel is the
        default when it is first drawn does not matter. A "Sintony" first
        drawn under a host's look took the system's face, and JUCE's glyph
        cache, which tells fonts apart by name, style and height only, then
        drew that face's glyphs for every "Sintony" of that height at
        Sintony's advances: a "W" ran into the next letter. Any other name
        gives the plain named font. */
    static juce::Font named (const juce::String& name, float height, int styleFlags = juce::Font::plain);

    /** A typeface from TrueType font file data; nullptr when it is not a font
        our reader can use. */
    static juce::Typeface::Ptr load (const void* data, size_t size);
};
} // namespace corvane::gui
