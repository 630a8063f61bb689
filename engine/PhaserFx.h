#pragma once

#include "core/AudioProcessorBase.h"
#include "core/RampedQueueableParameter.h"
#include "core/StaticParameter.h"
#include "core/TimeInfo.h"
#include "engine/EffectTrace.h"
#include "engine/TrwPhaser.h"

#include <memory>

/** The phaser: two channel processors swept in phase by sine LFOs, free
    running (0.1 to 5 Hz) or synchronised to the tempo (one cycle per division
    of beats). Bound to the eight phaser parameters. */
class PhaserFx : public corvane::AudioProcessorBase
{
public:
    PhaserFx (juce::AudioProcessorValueTreeState& parameterTree, kvl::TimeInfo& timeInfo, float sampleRate);
    ~PhaserFx() override;

    /** Restarts both LFOs at phase 0 and re-applies the rate and division. */
    void setSampleRate (float newSampleRate) override;

    /** One sub-block, in place: channel 0 by the left processor, channel 1 by
        the right one (channel 0 twice when the buffer has one channel). Longer
        calls run in pieces of 64 samples. Audio thread. */
    void process (int startSample, int numSamples, juce::AudioBuffer<float>& buffer, bool continuesStep = false);

    /** What process would do to the parameters and the sweep, without sound. */
    void skip (int numSamples, bool continuesStep = false);

    /** Silence in both channel processors; the sweep runs on. */
    void silence() noexcept;

    /** Free rate from the PhaserRate value (0..1) and the sync division nearest
        to value x 15. */
    void setRate (float value);

    /** Beat length follows at once; the LFO phase continues (audio thread). */
    void setTempo (float bpm);
    float getTempo() const noexcept { return tempo; }

    /** The unit's own sync switch: its latest value, readable on any thread. */
    bool isSynchronised() const;

    //==============================================================================
    float getRateHz() const noexcept             { return rateHz; }
    const TrwPhaser& getChannel (int index) const noexcept { return index == 0 ? *left : *right; }

    /** Routing checks: the trace records what process is handed (null: nothing). */
    void setTrace (EffectTrace* traceToUse) noexcept { trace = traceToUse; }

private:
    void setSync (bool shouldSync);

    [[maybe_unused]] kvl::TimeInfo& time; // held, not read: the tempo comes through setTempo
    float tempo = 120.0f;

    corvane::RampedQueueableParameter rate;
    corvane::StaticParameter sync;
    corvane::RampedQueueableParameter depthParameter;
    corvane::RampedQueueableParameter centreParameter;
    corvane::RampedQueueableParameter resonanceParameter;
    corvane::StaticParameter modeParameter;
    corvane::RampedQueueableParameter mixParameter;
    corvane::StaticParameter stateParameter;

    float rateHz = 0.1f;
    float depth = 0.0f;
    float centreFrequency = 560.0f;
    float resonance = 0.0f;
    float mode = 0.0f;
    float mix = 0.0f;
    int state = 1;

    std::unique_ptr<TrwPhaser> left, right;
    int numSamples = 0;
    EffectTrace* trace = nullptr;
};
