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

    /** One sub-block of the effect bus, in place (audio thread): the queued
        parameters, then the delay while the switch is on. Switched on, the line
        starts from silence. */
    void process (juce::AudioBuffer<float>& bus, int startSample, int numSamples);

    /** The switch for this sub-block (read once per sub-block, after
        processQueuedParameters). */
    bool readSwitch();

    /** The delay alone, whatever the switch (the processor's switch fade drives it). */
    void processDelay (juce::AudioBuffer<float>& bus, int startSample, int numSamples) noexcept;

    /** Silence in the line. */
    void silence() noexcept { delay.clear(); }

    /** Routing checks: the trace records what the delay is handed (null: nothing). */
    void setTrace (EffectTrace* traceToUse) noexcept { trace = traceToUse; }

private:
    corvane::StaticParameter widthSwitch;
    DornSampleDelay delay;
    EffectTrace* trace = nullptr;
    bool wasOn = false;
};
