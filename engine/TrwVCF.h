#pragma once

#include "engine/FilterBase.h"

#include <cstdint>

/** "Filter 1": a state-variable filter with band saturation, run twice per sample. The cutoff
    is taken once per call from the first modulation value. */
class TrwVCF : public FilterBase
{
public:
    TrwVCF (juce::AudioProcessorValueTreeState& parameterTree, float sampleRate);
    ~TrwVCF() override;

    /** Keeps the filter state. */
    void setSampleRate (float newSampleRate) override;
    void process (int numSamples) override;

    /** How many filters processMany runs per vector: fastest picks eight where the processor
        runs AVX2, else four (SSE2, the x86-64 baseline); every choice gives the same bits. */
    enum class Lanes { fastest, one, four, eight };

    /** Runs each filter over numSamples exactly as its own process would. Filters in modes 0
        to 2 run several at a time (their recursions are serial, so one filter alone leaves
        the processor waiting); the others run alone. No filter's output may be another's
        input. Lanes::eight only where the processor runs AVX2. */
    static void processMany (TrwVCF* const* filters, int count, int numSamples, Lanes lanes = Lanes::fastest) noexcept;
    void setCutoff (float hz) override;
    void setResonance (float resonance) override;
    /** 0 low-pass, 1 high-pass, 2 band-pass, 3 dry/low-pass mix; others write nothing. */
    void setMode (int mode) override;
    /** Mode 3 glides over 64 samples to dry mix^2 and low-pass 1 - mix^2. */
    void setMix (float mix) override;
    void clearState() noexcept override { low = band = high = 0.0f; }

    float getEffectiveCutoff() const noexcept { return effectiveCutoff; }

private:
    /** The block's coefficients from the first modulation value; stores the effective cutoff.
        False when the call writes nothing (no buffers, no samples, a mode outside 0 to 3). */
    bool prepareBlock (int numSamples, float& f, float& q, int& m) noexcept;
    float nextNoise() noexcept;

    float cutoff = 19999.0f;
    float resonance = 0.0f;
    float mode = 0.0f;

    float low = 0.0f, band = 0.0f, high = 0.0f;
    float effectiveCutoff = 19999.0f;
    float frequencyCoefficient = 0.0f, dampingCoefficient = 2.0f; // set by each sub-block's first call

    // The coefficient parts of the last call and what they were computed from.
    float cachedCutoff = -1.0f, cachedRate = -1.0f, cachedF = 0.0f;
    float cachedResonance = -1.0f, cachedDamping = 0.0f;

    // Tiny noise that keeps the state away from denormals; one generator per filter.
    std::uint32_t noiseState = 1;

    float dryWeight = 1.0f, lowWeight = 0.0f;
    float dryStep = 0.0f, lowStep = 0.0f;
    float dryTarget = 1.0f, lowTarget = 0.0f;
    int mixStepsLeft = 0;
};
