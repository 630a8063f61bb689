#pragma once

#include "core/AudioProcessorBase.h"
#include "core/StaticParameter.h"
#include "engine/DornSampleDelay.h"
#include "engine/EffectTrace.h"

/** Stereo widening: while "Width" is on, channel 1 of the effect bus (channel
    0 of a one-channel bus) is delayed by a fixed number of samples. */
class Width : public corvane::AudioProcessorBase
{
public:
    Width (int delaySamples, juce::AudioProcessorValueTreeState& parameterTree, float sampleRate);
    ~Width() override;

    /** Clears the delay line; its length stays the same at every rate. */
    void setSampleRate (float newSampleRate) override;

    /** One sub-block of the effect bus, in place (audio thread). The line keeps
        its contents while the switch is off. */
    void process (juce::AudioBuffer<float>& bus, int startSample, int numSamples);

    EffectTrace trace;

private:
    corvane::StaticParameter widthSwitch;
    DornSampleDelay delay;
};
