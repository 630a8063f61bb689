/*
 * Produces smoothed chaotic noise: each step multiplies the last smoothed output by a rising
 * counter, folds the product into [-1, 1], shapes it with a parabola and low-passes it, and that
 * output becomes the next multiplier. reset zeroes only the smoothed value.
 */
#include "engine/CDSPLFONoise.h"

#include "engine/CDSPFlush.h"

#include <cmath>

namespace
{
constexpr float counterLimit = 4000000.0f;
}

CDSPLFONoise::CDSPLFONoise()
{
    setFrequency (200.0f);
    // Both bounds become 0, so range is 0 and every step returns 0 until setOutputRange or
    // setRange is called.
    setMaximum (0.0f);
}

CDSPLFONoise::~CDSPLFONoise() = default;

float CDSPLFONoise::setSampleRate (float newSampleRate)
{
    const float ratio = CDSPBase::setSampleRate (newSampleRate);

    if (ratio != 0.0f)
    {
        updateCoefficients();
        reset();
    }

    return ratio;
}

void CDSPLFONoise::process (const float* const* inputs, float* const* outputs, std::int32_t numSamples)
{
    for (std::int32_t i = 0; i < numSamples; ++i)
    {
        const float value = step (1);
        outputs[0][i] = inputs[0][i] + value;
        outputs[1][i] = inputs[1][i] + value;
    }
}

void CDSPLFONoise::process (const double* const* inputs, double* const* outputs, std::int32_t numSamples)
{
    for (std::int32_t i = 0; i < numSamples; ++i)
    {
        const double value = static_cast<double> (step (1));
        outputs[0][i] = inputs[0][i] + value;
        outputs[1][i] = inputs[1][i] + value;
    }
}

void CDSPLFONoise::reset()
{
    y = 0.0f;
}

void CDSPLFONoise::setFrequency (float hz)
{
    hz = cdsp::sanitiseFrequency (hz);

    if (hz == frequency)
        return;

    frequency = hz;
    updateCoefficients();
}

float CDSPLFONoise::getNextValue (std::int32_t numSamples)
{
    return step (numSamples);
}

float CDSPLFONoise::step (std::int32_t advance) noexcept
{
    float t = counter * chaos;

    counter += static_cast<float> (advance);
    // A zero or negative advance can also push the counter below 1, which restarts it at 1.
    if (counter > counterLimit || counter < 1.0f)
        counter = 1.0f;

    if (t > 1.0f || t < -1.0f)
        t -= 2.0f * std::floor ((t + 1.0f) * 0.5f);

    const float magnitude = t < 0.0f ? -t : t;
    // Parabola of the folded value, from 0 to 1: t = 0.5 gives 2·0.5·0.5 + 0.5 = 1, t = -0.5 gives
    // 0.
    const float g = 2.0f * t * (1.0f - magnitude) + 0.5f;

    // y moves toward g by oneMinusA each step; a pole near 1 (low cut-off) makes the output change
    // slowly.
    y = cdsp::flush (a * y + oneMinusA * g);
    chaos = y;
    return minimum + range * y;
}

void CDSPLFONoise::updateCoefficients() noexcept
{
    a = cdsp::onePolePole (frequency, static_cast<double> (inverseSampleRate));
    oneMinusA = 1.0f - a;
}
