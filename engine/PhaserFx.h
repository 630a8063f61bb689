#pragma once

#include "core/AudioProcessorBase.h"
#include "core/TimeInfo.h"
#include "engine/EffectTrace.h"

/** The phaser, free running or synchronised to the tempo. */
class PhaserFx : public corvane::AudioProcessorBase
{
public:
    PhaserFx (juce::AudioProcessorValueTreeState& parameterTree, kvl::TimeInfo& timeInfo, float sampleRate);

    /** One sub-block, in place: channel 0 and channel 1 (channel 0 twice when
        the buffer has one channel). Audio thread. */
    void process (int startSample, int numSamples, juce::AudioBuffer<float>& buffer);

    /** The tempo the synchronised LFOs follow (audio thread). */
    void setTempo (float bpm);
    float getTempo() const noexcept { return tempo; }

    /** The sync switch as the phaser holds it. */
    bool isSynchronised() const;

    EffectTrace trace;

private:
    kvl::TimeInfo& time;
    float tempo = 120.0f;
};
