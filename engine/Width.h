#pragma once

#include "core/AudioProcessorBase.h"

/** Stereo widening by delaying one channel. */
class Width : public corvane::AudioProcessorBase
{
public:
    Width (int delaySamples, juce::AudioProcessorValueTreeState& parameterTree, double sampleRate);

private:
    int delay;
};
