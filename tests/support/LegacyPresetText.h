#pragma once

#include <juce_core/juce_core.h>

namespace lyrntest
{
/** A legacy preset's text: the settings given ("index:value"), "0.1" lines up
    to 65, and a last line naming the preset file. */
inline juce::String legacyPresetText (const juce::StringArray& settings)
{
    juce::StringArray lines (settings);

    while (lines.size() < 65)
        lines.add ("0.1");

    lines.add ("Macintosh HD:Presets:Old.dorn");
    return lines.joinIntoString ("\n") + "\n";
}
} // namespace lyrntest
