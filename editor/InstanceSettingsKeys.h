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
/** A reverb preset the processor loads when it is written. */
inline const juce::Identifier reverbPreset { "ReverbPreset" };
} // namespace InstanceSettingsKeys
