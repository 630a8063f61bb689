#pragma once

#include "core/AudioProcessorBase.h"
#include "engine/EffectTrace.h"

#include <atomic>

/** The reverb with its five built-in presets. */
class Lyrn2Reverb : public corvane::AudioProcessorBase
{
public:
    Lyrn2Reverb (juce::AudioProcessorValueTreeState& parameterTree, float sampleRate);

    void applyPreset (int presetIndex);

    /** Sizes everything for the host's rate and longest block (prepareToPlay). */
    void prepare (double hostSampleRate, int maximumBlockSize);

    /** Samples 0 .. numSamples - 1 of channel 0 and, when present, channel 1, in
        place (audio thread). A pending reset runs first. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples);

    /** Clears the delay networks (audio thread). */
    void reset();

    /** Asks the next process call to reset first (any thread). */
    void setResetPending() noexcept { resetPending.store (true); }

    EffectTrace trace;

private:
    std::atomic<bool> resetPending { false };
};
