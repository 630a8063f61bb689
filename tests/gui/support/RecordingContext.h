#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

namespace lyrntest
{
/** A software renderer that also notes the glyphs and images drawn through it,
    so that a test can read back which text went where in which font, and
    where an image landed, besides the pixels. */
class RecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit RecordingContext (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

    struct Glyph
    {
        juce::juce_wchar character;
        juce::Font font;
        juce::Point<float> position; // of the baseline's left end
        juce::AffineTransform device; // from the glyph's own space to the image's pixels
    };

    struct DrawnImage
    {
        juce::Rectangle<float> area; // the image's bounds mapped through its transform
    };

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        glyphs.push_back ({ characterOf (glyphNumber, getFont()), getFont(), juce::Point<float> (0, 0).transformedBy (transform),
                            stack->transform.getTransformWith (transform) });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override
    {
        images.push_back ({ image.getBounds().toFloat().transformedBy (transform) });
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, transform);
    }

    /** Every glyph drawn, in order, as text (whitespace is never drawn). */
    juce::String text() const
    {
        juce::String s;
        for (const auto& g : glyphs)
            s << juce::String::charToString (g.character);
        return s;
    }

    std::vector<Glyph> glyphs;
    std::vector<DrawnImage> images;

private:
    /** Maps a glyph back to its character through the font's own table
        (printable ASCII and the ellipsis; '?' for anything else). */
    static juce::juce_wchar characterOf (int glyphNumber, const juce::Font& font)
    {
        static std::map<juce::String, std::map<int, juce::juce_wchar>> tables;
        auto& table = tables[font.getTypefaceName() + "/" + font.getTypefaceStyle()];

        if (table.empty())
        {
            std::vector<juce::juce_wchar> characters { 0x2026 };
            for (juce::juce_wchar c = 33; c < 127; ++c)
                characters.push_back (c);

            for (const auto c : characters)
            {
                juce::Array<int> numbers;
                juce::Array<float> offsets;
                font.getGlyphPositions (juce::String::charToString (c), numbers, offsets);

                if (numbers.size() == 1)
                    table.emplace (numbers[0], c);
            }
        }

        const auto found = table.find (glyphNumber);
        return found != table.end() ? found->second : (juce::juce_wchar) '?';
    }
};
} // namespace lyrntest
