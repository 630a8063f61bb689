#pragma once

#include "core/AudioProcessorBase.h"
#include "core/TimeInfo.h"
#include "engine/EffectTrace.h"

/** Ensemble 1: the eight-line string ensemble. */
class TrwEnsemble : public corvane::AudioProcessorBase
{
public:
    TrwEnsemble (juce::AudioProcessorValueTreeState& parameterTree, kvl::TimeInfo& timeInfo, float sampleRate);

    /** Where the next process call reads and writes. */
    void setChannels (const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight) noexcept;

    /** One sub-block of at most 64 samples (audio thread). */
    void process (int numSamples);

    EffectTrace trace;

private:
    kvl::TimeInfo& time;
    const float* inputs[2] {};
    float* outputs[2] {};
};
