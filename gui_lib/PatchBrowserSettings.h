#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The patch browser's settings that both the frame's header (here) and the
    editor read, spelled once. */
namespace PatchBrowserSettings
{
/** Per instance: whether the patch browser is shown. */
inline const juce::Identifier browserVisible { "isBrowserVisible" };
/** Shared by every instance: the lists' font choice, 0 to 5 for 100 % to 150 %. */
inline const juce::Identifier fontSize { "upbFontSize" };

inline constexpr int numFontSizes = 6;

/** The font scale for a stored choice; a damaged one is held to the range. */
inline float fontScaleFor (const juce::var& choice)
{
    return (float) juce::jlimit (0, numFontSizes - 1, (int) choice) * 0.1f + 1.0f;
}
} // namespace PatchBrowserSettings
