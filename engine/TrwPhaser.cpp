#include "engine/TrwPhaser.h"

#include <algorithm>
#include <cmath>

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

void TrwPhaser::process (const float* input, float* output, unsigned numSamples, bool continuesStep) noexcept
{
    numSamples = std::min (numSamples, static_cast<unsigned> (maxBlockSize));

    const float wet = mix != nullptr ? *mix : 0.0f;
    const float res = resonance != nullptr ? *resonance : 0.0f;
    const float amount = depth != nullptr ? *depth : 0.0f;
    const bool twelveStages = mode != nullptr && *mode != 0.0f;
    float c = centre != nullptr ? *centre : 0.0f;

    lfo.render (numSamples);

    // The sweep is stepped once per sub-block: only its first LFO value counts,
    // and a piece that continues a grid step keeps the step's coefficients.
    if (! continuesStep)
    {
        if (amount != 0.0f)
        {
            const float p = (lfoBuffer[0] + 1.0f) * 0.5f * amount;
            c = std::clamp (c * 0.0625f * std::pow (256.0f, p), 40.0f, 18000.0f);
        }

        const float w = c / sampleRate;

        for (int k = 0; k < numStages; ++k)
        {
            const float kw = static_cast<float> (k) * w * 0.5f;
            stages[k].coefficient = (1.0f - kw) / (1.0f + kw);
        }
    }

    const int highest = twelveStages ? numStages - 1 : 5;

    for (unsigned i = 0; i < numSamples; ++i)
    {
        const float x = input[i];
        float u = res * feedback + x;

        for (int k = highest; k >= 0; --k)
        {
            auto& s = stages[k];
            float y = s.state - s.coefficient * u;

            if (y > -1.0e-8f && y < 1.0e-8f)
                y = 0.0f;

            s.state = s.coefficient * y + u;
            u = y;
        }

        feedback = u;
        output[i] = u * wet + x;
    }
}
