#pragma once

#include "core/AudioProcessorBase.h"
#include "core/ForkSafeAllocator.h"
#include "core/RampedQueueableParameter.h"
#include "core/StaticParameter.h"
#include "engine/ChorusIntReference.h"
#include "engine/EffectTrace.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

/** The chorus unit: runs the stereo effect bus at twice the sample rate through the
    interleaved chorus engine. Parameters: "ChorusRate" (Hz), "ChorusDepth" (0..1 maps to
    0.2..2 ms of swing), "ChorusMode" (1..4), "ChorusMix" (0..1) and "ChorusState". */
class ChorusFx : public corvane::AudioProcessorBase
{
public:
    explicit ChorusFx (juce::AudioProcessorValueTreeState& parameterTree, float sampleRate = 44100.0f);
    ~ChorusFx() override;

    void setSampleRate (float newSampleRate) override;

    /** Builds the oversampler and work buffers (prepareToPlay, after setSampleRate). They hold
        at least one 64-sample sub-block, and longer calls are split, so a host block longer
        than announced never overruns them. */
    void prepare (int maximumBlockSize);

    /** The length of the sub-block about to be processed. */
    void setBlockLength (int numSamples) noexcept { blockLength = numSamples; }

    /** The unit's own "ChorusState". */
    bool isActive() const noexcept { return state.getTargetValue() != 0.0f; }

    /** Queued parameter changes, then the effect when "ChorusState" is on (audio thread). */
    void process (int startSample, int numSamples, juce::AudioBuffer<float>& buffer);

    /** The effect on numSamples samples from startSample, in place on the first one or two
        channels. With one channel both engine inputs get it and it receives the right output.
        Passes audio through untouched until prepared. */
    void process (int startSample, int numSamples, int numChannels, juce::AudioBuffer<float>& buffer);

    /** What process would do to the engine's gains and sweep, without sound (audio thread). */
    void skip (int numSamples) noexcept;

    /** Silence in the engine and the oversampler; the sweep runs on. */
    void silence() noexcept;

    /** Delay of the oversampling round trip at the base rate (fractional; 0 until prepared). */
    float getLatencyInSamples() const noexcept;

    const ChorusIntReference& getEngine() const noexcept { return *engine; }
    juce::dsp::Oversampling<float>* getOversampler() noexcept { return oversampler.get(); }
    int getPreparedBlockSize() const noexcept { return maxBlockSize; }

    /** Routing checks: the trace records what process is handed (null: nothing). */
    void setTrace (EffectTrace* traceToUse) noexcept { trace = traceToUse; }

    static constexpr int oversamplingOrder = 1;
    static constexpr int minimumBlockSize = 64;

private:
    void processPiece (int startSample, int numSamples, int numChannels, juce::AudioBuffer<float>& buffer) noexcept;

    corvane::RampedQueueableParameter rate, depth, mix;
    corvane::StaticParameter mode, state;

    std::unique_ptr<ChorusIntReference> engine;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    corvane::ForkSafeVector<float> engineInput, engineOutput;
    int maxBlockSize = 0;
    int interleavedSize = 0;
    int blockLength = 0;
    EffectTrace* trace = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ChorusFx)
};
