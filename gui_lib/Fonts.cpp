/*
 * Loads the five embedded faces once, on first need, through the project's TrueType reader. It
 * maps a font's name, style and bold flag to one of them. named binds a font to our face from the
 * start, and getTypefaceForFont adds the system and sans-serif fallbacks for every other name.
 */
#include "gui_lib/Fonts.h"

#include "core/TrueTypeTypeface.h"
#include "gui_lib/EmbeddedImages.h"

namespace corvane::gui
{
namespace
{
struct EmbeddedFaces
{
    juce::Typeface::Ptr oswald, oswaldSemiBold, oswaldBold, sintony, sintonyBold;
};

// A missing file gives nullptr, and getData has already recorded the name.
juce::Typeface::Ptr loadEmbeddedFace (const char* file)
{
    const auto d = EmbeddedImages::getData (file);
    return d.isEmpty() ? nullptr : Fonts::load (d.data, (size_t) d.size);
}

const EmbeddedFaces& embeddedFaces()
{
    // Function-local static: all five files load together on the first call. A face that failed to
    // load stays nullptr for the rest of the process.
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
    return TrueTypeTypeface::create (data, size);
}

juce::Typeface::Ptr Fonts::find (const juce::Font& font)
{
    const auto& faces = embeddedFaces();
    const auto name = font.getTypefaceName();
    const auto style = font.getTypefaceStyle();

    // This is checked before the bold flag, so a font named "Oswald" with a "SemiBold" style gets
    // the semi-bold face even when it is also marked bold.
    if (name == "Oswald SemiBold" || (name == "Oswald" && style.containsIgnoreCase ("SemiBold")))
        return faces.oswaldSemiBold;

    // Any Oswald style other than semi-bold, italic included, gets the regular face unless the
    // bold flag is set.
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

    // Bold already lives in the chosen face. Italic in styleFlags is not applied; only underline
    // is copied across.
    auto font = juce::Font (face).withHeight (height);
    font.setUnderline ((styleFlags & juce::Font::underlined) != 0); // keeps the face; a style change would drop it
    return font;
}

juce::Typeface::Ptr Fonts::getTypefaceForFont (const juce::Font& font)
{
    if (auto face = find (font))
        return face;

    const auto name = font.getTypefaceName();
    // JUCE's placeholder family names are resolved by JUCE's own default lookup.
    const bool placeholder = name == juce::Font::getDefaultSansSerifFontName() || name == juce::Font::getDefaultSerifFontName()
                             || name == juce::Font::getDefaultMonospacedFontName();

    if (placeholder || juce::Font::findAllTypefaceNames().contains (name))
        return juce::Font::getDefaultTypefaceForFont (font);

    // An unknown family keeps its height and style but takes the default sans-serif family, so
    // text is still drawn.
    auto fallback = font;
    fallback.setTypefaceName (juce::Font::getDefaultSansSerifFontName());
    return juce::Font::getDefaultTypefaceForFont (fallback);
}
} // namespace corvane::gui
