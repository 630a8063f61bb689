#pragma once

#include "core/AudioProcessorBase.h"
#include "engine/EffectTrace.h"

/** Stereo widening by delaying one channel. */
class Width : public corvane::AudioProcessorBase
{
public:
    Width (int delaySamples, juce::AudioProcessorValueTreeState& parameterTree, float sampleRate);

    /** One sub-block of the effect bus, in place (audio thread). */
    void process (juce::AudioBuffer<float>& bus, int startSample, int numSamples);

    EffectTrace trace;

private:
    int delay;
};
