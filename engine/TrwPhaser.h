#pragma once

#include "core/ForkSafe.h"
#include "engine/KvlLFO.h"

/** One channel of the phaser: a chain of 6 or 12 first-order all-pass stages
    whose centre frequency its own sine LFO sweeps once per call, mixed with
    feedback into the dry signal. Reads its settings through pointers to the
    owner's floats. */
class TrwPhaser : public corvane::ForkSafe
{
public:
    static constexpr int maxBlockSize = 64;
    static constexpr int numStages = 12;

    /** Pointer slots (0 and 1 are unused). */
    enum Slot { resonanceSlot = 2, rateSlot = 3, mixSlot = 4, centreSlot = 5, depthSlot = 6, modeSlot = 7 };

    explicit TrwPhaser (float sampleRate);
    virtual ~TrwPhaser();

    /** New rate; the LFO restarts at phase 0, the stages keep their state. */
    void setSampleRate (float newSampleRate);
    void setTempo (float bpm)               { lfo.setTempo (bpm); }
    void setSync (bool shouldSync) noexcept { lfo.setSync (shouldSync); }
    void setSyncIndex (unsigned index)      { lfo.setSyncIndex (index); }

    /** The rate slot also drives the LFO. */
    void setParamPointer (int slot, const float* pointer) noexcept;

    /** One channel, in place allowed, at most 64 samples. */
    void process (const float* input, float* output, unsigned numSamples, bool continuesStep = false) noexcept;

    /** Moves the sweep on as process would, without sound. */
    void skip (unsigned numSamples, bool continuesStep = false) noexcept;

    /** Silence in the stages and the feedback; the sweep runs on. */
    void silence() noexcept;

    /** a.process (inA, outA, n, continuesStep) and b.process (inB, outB, n, continuesStep),
        the two chains run side by side with the same arithmetic. outA must not be inB. */
    static void processPair (TrwPhaser& a, const float* inA, float* outA,
                             TrwPhaser& b, const float* inB, float* outB, unsigned numSamples,
                             bool continuesStep = false) noexcept;

    const kvl::LFO& getLFO() const noexcept     { return lfo; }
    float getCoefficient (int stage) const noexcept { return stages[stage].coefficient; }

private:
    struct Block
    {
        unsigned numSamples;
        float wet, res;
        int highest;
    };

    /** The block's settings, the LFO step and, unless the call continues a grid step,
        the stage coefficients. */
    Block prepareBlock (unsigned numSamples, bool continuesStep) noexcept;
    void updateCoefficients (float lfoValue) noexcept;
    void runChain (const Block& block, const float* input, float* output) noexcept;

    struct Stage
    {
        float coefficient = 0.0f;
        float state = 0.0f;
    };

    Stage stages[numStages];
    kvl::LFO lfo;
    float lfoBuffer[maxBlockSize] {};
    float feedback = 0.0f;
    const float* resonance = nullptr;
    const float* mix = nullptr;
    const float* centre = nullptr;
    const float* depth = nullptr;
    const float* mode = nullptr;
    float sampleRate;
};
