#pragma once

#include "core/AudioProcessorBase.h"
#include "core/RampedQueueableParameter.h"
#include "core/StaticParameter.h"
#include "core/TimeInfo.h"
#include "engine/EffectTrace.h"
#include "engine/TrwEnsDly.h"

#include <array>
#include <memory>

/** Ensemble 1: the sum of both channels feeds eight modulated delay lines,
    of which "EnsembleVoices" pans two, four, six or eight across the stereo
    output; "EnsembleMix" balances dry and delayed signal. */
class TrwEnsemble : public corvane::AudioProcessorBase
{
public:
    static constexpr int numLines = 8;
    static constexpr int maxBlockSize = TrwEnsDly::maxBlockSize;

    TrwEnsemble (juce::AudioProcessorValueTreeState& parameterTree, kvl::TimeInfo& timeInfo, float sampleRate);
    ~TrwEnsemble() override;

    /** Every line restarts its LFO at phase 0 (all eight together). */
    void setSampleRate (float newSampleRate) override;

    /** Where the next process call reads and writes (in place allowed). */
    void setChannels (const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight) noexcept;

    /** One sub-block (audio thread); longer calls run in pieces of 64 samples. */
    void process (int numSamples);

    /** What process would do to the parameters and every line, without sound. */
    void skip (int numSamples);

    /** Silence in every line; positions and LFOs run on. */
    void silence() noexcept;

    const TrwEnsDly& getLine (int index) const noexcept { return *lines[static_cast<size_t> (index)]; }

    /** Routing checks: the trace records what process is handed (null: nothing). */
    void setTrace (EffectTrace* traceToUse) noexcept { trace = traceToUse; }

private:
    void processPiece (int offset, int numSamples) noexcept;

    [[maybe_unused]] kvl::TimeInfo& time; // held, not read
    const float* inputs[2] {};
    float* outputs[2] {};

    std::array<std::unique_ptr<TrwEnsDly>, numLines> lines;
    float lineOutputs[numLines][maxBlockSize] {};
    float centreMs[numLines] { 10.0f, 40.0f, 30.0f, 50.0f, 60.0f, 20.0f, 25.0f, 12.0f };
    float rateHz[numLines] { 0.125f, 0.4f, 0.05f, 0.5f, 0.35f, 0.1f, 0.15f, 0.3f };
    float mono[maxBlockSize] {};

    corvane::StaticParameter voices;
    corvane::RampedQueueableParameter mix;
    EffectTrace* trace = nullptr;
};
