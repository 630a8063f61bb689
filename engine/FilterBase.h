#pragma once

#include "core/AudioProcessorBase.h"

/** A voice filter model. The owning voice wires the buffers once; the stage forwards the
    parameter values; process runs on the audio thread, at most 64 samples per call. */
class FilterBase : public corvane::AudioProcessorBase
{
public:
    enum BufferIndex
    {
        inputBuffer = 0,
        outputBuffer = 1,
        modulationBuffer = 5,
        keyTrackFactor = 6
    };

    FilterBase (juce::AudioProcessorValueTreeState& parameterTree, float sampleRate);
    ~FilterBase() override;

    virtual void process (int numSamples) = 0;

    /** The next process call continues the previous call's sub-block (a grid
        step split by the host): a model that sets its coefficients once per
        call keeps them. */
    void setContinuesStep (bool continues) noexcept { continuesStep = continues; }
    virtual void setCutoff (float hz) = 0;
    virtual void setResonance (float resonance) = 0;
    /** 0 low-pass, 1 high-pass, 2 band-pass. */
    virtual void setMode (int mode) = 0;
    virtual void setMix (float mix) = 0;

    /** Silence in the signal state; coefficients and parameter glides stay. */
    virtual void clearState() noexcept = 0;

    /** Input, output and modulation (-1..1, +-7 octaves) are arrays of at least the block size;
        the key-track factor is read once per call. Unknown indexes are ignored. */
    void setBuffer (int index, float* address) noexcept;

protected:
    bool continuesStep = false;

    /** 2^(cents / 1200) for whole cents -9600..9599. */
    static float centsToRatio (int cents) noexcept;

    /** The cents table addressed through its centre, for loops that look up every sample. */
    static const float* centsTableCentre() noexcept;

    /** Cents of the modulation value: -8400..8400, 0 for NaN. */
    static int modulationCents (float modulation) noexcept
    {
        // the voice clamps to -1..1 already; NaN must not reach the index
        float m = modulation;
        if (! (m >= -1.0f))
            m = m < -1.0f ? -1.0f : 0.0f;
        return static_cast<int> ((m < 1.0f ? m : 1.0f) * 8400.0f);
    }

    /** ratios[i] = the cents table's ratio for modulationCents (modulation[i]), to the bit:
        one lookup where the modulation holds, else four at a time (eight through AVX2 gathers
        where allowWide and the processor runs AVX2); 1 throughout when modulation is null. */
    static void modulationRatios (const float* modulation, float* ratios, int n, bool allowWide = true) noexcept;

    /** modulationRatios' lookups eight at a time; returns how many it did. Only where
        CpuFeatures::avx2(). */
    static int modulationRatiosAvx2 (const float* table, const float* modulation, float* ratios, int n) noexcept;

    float keyTrack() const noexcept { return keyTrackAddress != nullptr ? *keyTrackAddress : 1.0f; }

    float* input = nullptr;
    float* output = nullptr;
    float* modulation = nullptr;
    float* keyTrackAddress = nullptr;
};
