/*
 * Runs one channel through a chain of first-order all-pass stages, six or twelve by the mode
 * setting. The chain's output is fed back into its input and also added, scaled by mix, to the dry
 * signal. Settings come through pointers given to setParamPointer, and a null resonance, mix,
 * centre or depth pointer reads as 0. Each call renders the LFO for its block, and prepareBlock
 * uses the first LFO value to recompute every stage coefficient unless the call continues a step.
 * runChain then filters sample by sample, and processPair runs two instances together in SSE lanes
 * 0 and 1 when both use the same stage count.
 */
#include "engine/TrwPhaser.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 // This is set only when SSE2 is known at compile time. Otherwise processPair falls back to two
 // process calls.
 #define LYRN_TRWPHASER_SSE 1
 #include <xmmintrin.h>
#endif

TrwPhaser::TrwPhaser (float rate)
    : lfo (rate), sampleRate (rate)
{
    lfo.setOutput (lfoBuffer);
}

TrwPhaser::~TrwPhaser() = default;

void TrwPhaser::setSampleRate (float newSampleRate)
{
    if (! (newSampleRate > 0.0f))
        return;

    sampleRate = newSampleRate;
    lfo.setSampleRate (newSampleRate);
}

void TrwPhaser::setParamPointer (int slot, const float* pointer) noexcept
{
    switch (slot)
    {
        case resonanceSlot: resonance = pointer; break;
        case rateSlot:      lfo.setRateSource (pointer); break;
        case mixSlot:       mix = pointer; break;
        case centreSlot:    centre = pointer; break;
        case depthSlot:     depth = pointer; break;
        case modeSlot:      mode = pointer; break;
        default: break;
    }
}

TrwPhaser::Block TrwPhaser::prepareBlock (unsigned numSamples, bool continuesStep) noexcept
{
    Block block;
    // Clamped to 64 because lfoBuffer holds that many values.
    block.numSamples = std::min (numSamples, static_cast<unsigned> (maxBlockSize));
    block.wet = mix != nullptr ? *mix : 0.0f;
    block.res = resonance != nullptr ? *resonance : 0.0f;
    const bool twelveStages = mode != nullptr && *mode != 0.0f;

    lfo.render (block.numSamples);

    // The sweep is stepped once per sub-block: only its first LFO value counts,
    // and a piece that continues a grid step keeps the step's coefficients.
    if (! continuesStep)
        updateCoefficients (lfoBuffer[0]);

    // highest is the top stage index: 11 for twelve stages and 5 for six. runChain walks from it
    // down to 0.
    block.highest = twelveStages ? numStages - 1 : 5;
    return block;
}

void TrwPhaser::updateCoefficients (float lfoValue) noexcept
{
    const float amount = depth != nullptr ? *depth : 0.0f;
    float c = centre != nullptr ? *centre : 0.0f;

    if (amount != 0.0f)
    {
        // p runs 0..amount as the LFO runs -1..1, and 256^p spans eight octaves, so the factor
        // 1/16 puts the given centre at p = 0.5. With centre 1000 and depth 1, LFO -1 gives 62.5,
        // LFO 0 gives 1000 and LFO +1 gives 16000, before the clamp to 40..18000.
        const float p = (lfoValue + 1.0f) * 0.5f * amount;
        c = std::clamp (c * 0.0625f * std::pow (256.0f, p), 40.0f, 18000.0f);
    }

    const float w = c / sampleRate;

    for (int k = 0; k < numStages; ++k)
    {
        // Stage k takes kw = k·w/2. At 1000 Hz and 48000 Hz, stage 6 gets kw 0.0625 and a
        // coefficient of 0.9375 / 1.0625 ≈ 0.882.
        const float kw = static_cast<float> (k) * w * 0.5f;
        stages[k].coefficient = (1.0f - kw) / (1.0f + kw);
    }
}

void TrwPhaser::skip (unsigned numSamples, bool continuesStep) noexcept
{
    const auto n = std::min (numSamples, static_cast<unsigned> (maxBlockSize));

    // Uses the LFO's current value instead of rendering a buffer, then moves the LFO on by n
    // samples.
    if (! continuesStep)
        updateCoefficients (lfo.currentValue());

    lfo.skip (n);
}

void TrwPhaser::silence() noexcept
{
    for (auto& s : stages)
        s.state = 0.0f;

    feedback = 0.0f;
}

void TrwPhaser::process (const float* input, float* output, unsigned numSamples, bool continuesStep) noexcept
{
    runChain (prepareBlock (numSamples, continuesStep), input, output);
}

void TrwPhaser::runChain (const Block& block, const float* input, float* output) noexcept
{
    for (unsigned i = 0; i < block.numSamples; ++i)
    {
        const float x = input[i];
        // The previous sample's chain output, scaled by resonance, is added to the input before
        // stage highest.
        float u = block.res * feedback + x;

        for (int k = block.highest; k >= 0; --k)
        {
            auto& s = stages[k];
            float y = s.state - s.coefficient * u;

            // Values within 1e-8 of zero are set to exactly 0 before they enter the stage state.
            if (y > -1.0e-8f && y < 1.0e-8f)
                y = 0.0f;

            s.state = s.coefficient * y + u;
            u = y;
        }

        // feedback keeps stage 0's output for the next sample and for the next call.
        feedback = u;
        output[i] = u * block.wet + x;
    }
}

void TrwPhaser::processPair (TrwPhaser& a, const float* inA, float* outA,
                             TrwPhaser& b, const float* inB, float* outB, unsigned numSamples,
                             bool continuesStep) noexcept
{
#if LYRN_TRWPHASER_SSE
    const auto blockA = a.prepareBlock (numSamples, continuesStep);
    const auto blockB = b.prepareBlock (numSamples, continuesStep);

    // Both blocks are already prepared and their LFOs rendered, so the fallback calls runChain and
    // not process, which would render the LFOs again.
    if (blockA.highest != blockB.highest || blockA.numSamples != blockB.numSamples)
    {
        // unlike settings: the blocks are prepared, so each chain runs alone
        a.runChain (blockA, inA, outA);
        b.runChain (blockB, inB, outB);
        return;
    }

    // lanes 0 and 1 carry a and b
    const __m128 wet = _mm_setr_ps (blockA.wet, blockB.wet, 0.0f, 0.0f);
    const __m128 res = _mm_setr_ps (blockA.res, blockB.res, 0.0f, 0.0f);
    const __m128 above = _mm_set1_ps (-1.0e-8f), below = _mm_set1_ps (1.0e-8f);
    const int highest = blockA.highest;
    __m128 coefficient[numStages], state[numStages];

    // Only stages 0..highest are loaded and later stored back. With six stages, the upper six keep
    // their state as it was.
    for (int k = 0; k <= highest; ++k)
    {
        coefficient[k] = _mm_setr_ps (a.stages[k].coefficient, b.stages[k].coefficient, 0.0f, 0.0f);
        state[k] = _mm_setr_ps (a.stages[k].state, b.stages[k].state, 0.0f, 0.0f);
    }

    __m128 feedback = _mm_setr_ps (a.feedback, b.feedback, 0.0f, 0.0f);

    for (unsigned i = 0; i < blockA.numSamples; ++i)
    {
        const __m128 x = _mm_setr_ps (inA[i], inB[i], 0.0f, 0.0f);
        __m128 u = _mm_add_ps (_mm_mul_ps (res, feedback), x);

        for (int k = highest; k >= 0; --k)
        {
            // Lanes of y within ±1e-8 are zeroed by the and-not mask on the next line, as runChain
            // does, so both paths give the same numbers.
            __m128 y = _mm_sub_ps (state[k], _mm_mul_ps (coefficient[k], u));
            y = _mm_andnot_ps (_mm_and_ps (_mm_cmpgt_ps (y, above), _mm_cmplt_ps (y, below)), y);
            state[k] = _mm_add_ps (_mm_mul_ps (coefficient[k], y), u);
            u = y;
        }

        feedback = u;
        alignas (16) float out[4];
        _mm_store_ps (out, _mm_add_ps (_mm_mul_ps (u, wet), x));
        // Lanes 2 and 3 carry zeros and are dropped.
        outA[i] = out[0];
        outB[i] = out[1];
    }

    alignas (16) float lanes[4];

    // The lanes held the live state for the whole block, so each instance gets its stage state and
    // feedback back here.
    for (int k = 0; k <= highest; ++k)
    {
        _mm_store_ps (lanes, state[k]);
        a.stages[k].state = lanes[0];
        b.stages[k].state = lanes[1];
    }

    _mm_store_ps (lanes, feedback);
    a.feedback = lanes[0];
    b.feedback = lanes[1];
#else
    a.process (inA, outA, numSamples, continuesStep);
    b.process (inB, outB, numSamples, continuesStep);
#endif
}
