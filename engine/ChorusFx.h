#pragma once

#include "core/AudioProcessorBase.h"
#include "engine/EffectTrace.h"

/** The oversampled four-mode chorus. */
class ChorusFx : public corvane::AudioProcessorBase
{
public:
    explicit ChorusFx (juce::AudioProcessorValueTreeState& parameterTree);

    /** Sizes the work buffers for the longest host block (prepareToPlay). */
    void prepare (int maximumBlockSize);

    /** The length of the sub-block about to be processed. */
    void setBlockLength (int numSamples) noexcept { blockLength = numSamples; }

    /** The chorus's own on/off state. */
    bool isActive() const noexcept { return true; }

    /** One sub-block of the effect bus, in place (audio thread). */
    void process (int startSample, int numSamples, int numChannels, juce::AudioBuffer<float>& buffer);

    EffectTrace trace;

private:
    int blockLength = 0;
    int maximumBlock = 0;
};
