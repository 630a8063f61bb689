#pragma once

#include "core/AudioProcessorBase.h"

/** The reverb with its five built-in presets. */
class Lyrn2Reverb : public corvane::AudioProcessorBase
{
public:
    Lyrn2Reverb (juce::AudioProcessorValueTreeState& parameterTree, double sampleRate);

    void applyPreset (int presetIndex);
};
