#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lyrntest
{
/** What the editor's typefaces give for each letter in this process: per
    face its ascent, and per character its glyph's advance and outline (in
    units of the font's height), as text that another build's dump can be
    compared with. The faces are the five that the GUI asks for by name. */
struct GlyphDump
{
    struct Glyph
    {
        juce::juce_wchar character = 0;
        float advance = 0;
        juce::Path outline;
    };

    struct Face
    {
        juce::String request; // "Oswald", "Oswald SemiBold", "Oswald bold", "Sintony", "Sintony bold"
        float ascent = 0;
        std::vector<Glyph> glyphs;
    };

    /** The characters compared: printable ASCII and the Latin-1 letters and signs. */
    static juce::Array<juce::juce_wchar> characters();

    static std::vector<Face> ofThisBuild();

    static juce::String toText (const std::vector<Face>& faces);
    static std::vector<Face> fromText (const juce::String& text);

    /** One line per difference larger than `tolerance` (in units of the
        font's height): a face's ascent, a glyph's advance or outline. */
    static juce::StringArray differences (const std::vector<Face>& expected, const std::vector<Face>& actual,
                                          float tolerance = 1.0e-4f);
};
} // namespace lyrntest
