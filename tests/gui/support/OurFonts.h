#pragma once

#include "gui_lib/Fonts.h"

namespace lyrntest
{
/** The family of ours a font draws with, "Oswald" or "Sintony", told by its
    name or, for a name such as "Oswald SemiBold", by its face. Any other
    font gives its typeface name. */
inline juce::String familyOf (const juce::Font& font)
{
    const auto name = font.getTypefaceName();

    if (name == "Oswald" || name == "Sintony")
        return name;

    const auto face = font.getTypefacePtr();
    const struct { const char* family; const char* request; } ours[] = {
        { "Oswald", "Oswald" }, { "Oswald", "Oswald SemiBold" }, { "Sintony", "Sintony" },
    };

    for (const auto& o : ours)
        for (const int style : { (int) juce::Font::plain, (int) juce::Font::bold })
            if (face != nullptr && face == corvane::gui::Fonts::find (juce::Font (o.request, 12.0f, style)))
                return o.family;

    return name;
}
} // namespace lyrntest
