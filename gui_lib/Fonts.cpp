#include "gui_lib/Fonts.h"

#include "gui_lib/EmbeddedImages.h"

#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace corvane::gui
{
namespace
{
struct EmbeddedFaces
{
    juce::Typeface::Ptr oswald, oswaldSemiBold, oswaldBold, sintony, sintonyBold;
};

juce::Typeface::Ptr loadEmbeddedFace (const char* file)
{
    const auto d = EmbeddedImages::getData (file);
    return d.isEmpty() ? nullptr : Fonts::load (d.data, (size_t) d.size);
}

// JUCE 7.0.5 hands font data to FreeType and then uses the face without
// checking that FreeType opened it: data FreeType refuses, or a face without
// any character map, crashes there. So FreeType is asked first.
bool freeTypeOpensFace (const void* data, size_t size)
{
    FT_Library library = nullptr;

    if (size > (size_t) std::numeric_limits<FT_Long>::max() || FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const bool opens = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0
                       && face != nullptr && face->num_charmaps > 0;

    if (face != nullptr)
        FT_Done_Face (face);

    FT_Done_FreeType (library);
    return opens;
}

const EmbeddedFaces& embeddedFaces()
{
    static const EmbeddedFaces faces { loadEmbeddedFace ("Oswald_400Regular.ttf"),
                                       loadEmbeddedFace ("Oswald_600SemiBold.ttf"),
                                       loadEmbeddedFace ("Oswald_700Bold.ttf"),
                                       loadEmbeddedFace ("Sintony_400Regular.ttf"),
                                       loadEmbeddedFace ("Sintony_700Bold.ttf") };
    return faces;
}
} // namespace

juce::Typeface::Ptr Fonts::load (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || ! freeTypeOpensFace (data, size))
        return nullptr;

    auto face = juce::Typeface::createSystemTypefaceFor (data, size);
    return face != nullptr && face->getName().isNotEmpty() ? face : nullptr;
}

juce::Typeface::Ptr Fonts::find (const juce::Font& font)
{
    const auto& faces = embeddedFaces();
    const auto name = font.getTypefaceName();
    const auto style = font.getTypefaceStyle();

    if (name == "Oswald SemiBold" || (name == "Oswald" && style.containsIgnoreCase ("SemiBold")))
        return faces.oswaldSemiBold;

    if (name == "Oswald")
        return font.isBold() ? faces.oswaldBold : faces.oswald;

    if (name == "Sintony")
        return font.isBold() ? faces.sintonyBold : faces.sintony;

    return nullptr;
}

juce::Font Fonts::named (const juce::String& name, float height, int styleFlags)
{
    const juce::Font request (name, height, styleFlags);
    const auto face = find (request);

    if (face == nullptr)
        return request;

    auto font = juce::Font (face).withHeight (height);
    font.setUnderline ((styleFlags & juce::Font::underlined) != 0); // keeps the face; a style change would drop it
    return font;
}

juce::Typeface::Ptr Fonts::getTypefaceForFont (const juce::Font& font)
{
    if (auto face = find (font))
        return face;

    const auto name = font.getTypefaceName();
    const bool placeholder = name == juce::Font::getDefaultSansSerifFontName() || name == juce::Font::getDefaultSerifFontName()
                             || name == juce::Font::getDefaultMonospacedFontName();

    if (placeholder || juce::Font::findAllTypefaceNames().contains (name))
        return juce::Font::getDefaultTypefaceForFont (font);

    auto fallback = font;
    fallback.setTypefaceName (juce::Font::getDefaultSansSerifFontName());
    return juce::Font::getDefaultTypefaceForFont (fallback);
}
} // namespace corvane::gui
