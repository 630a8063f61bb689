#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Keys of the processor's per-instance settings that more than one editor
    file reads or writes, spelled once. */
namespace InstanceSettingsKeys
{
/** The layer the layer controls edit (LayerEditModel's rules). */
inline const juce::Identifier editMode { "EDIT_MODE" };
/** 0 closed, 1 layer A's bank browser, 2 layer B's. */
inline const juce::Identifier bankBrowserVisible { "BankBrowserVisible" };

/** The one reading of "BankBrowserVisible" for every part that shows it: the
    layer whose bank browser is open (0 for 1, 1 for 2), or -1 for closed,
    also for any other value a damaged state may hold. */
inline int bankBrowserLayerOf (const juce::var& visible)
{
    // Compared as a number: a cast of a huge or NaN value to int is undefined.
    const auto v = (double) visible;
    return v == 1.0 ? 0 : v == 2.0 ? 1 : -1;
}
/** A reverb preset the processor loads when it is written. */
inline const juce::Identifier reverbPreset { "ReverbPreset" };
} // namespace InstanceSettingsKeys
