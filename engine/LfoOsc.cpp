/*
 * Wraps one of five LFO shapes, built in place in storage so that changing shape needs no
 * allocation, and can glide the output with a one-pole smoother timed as a fraction of the period.
 * setShapeClass tears down the old shape and builds the new one. It replays sample rate, period,
 * smoothing and both parameters, and carries the phase over. advance steps the shape, then moves
 * the smoothed value towards the new value by the one-pole factor for the whole block.
 */
#include "engine/LfoOsc.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace corvane::tav::dsp
{
LfoOsc::LfoOsc()
{
    construct (sine);
}

LfoOsc::~LfoOsc()
{
    destroy();
}

void LfoOsc::construct (std::int32_t newClass)
{
    switch (newClass)
    {
        case square:         shape = new (storage) LfoOscSquare(); break;
        case unipolarSquare: shape = new (storage) LfoOscUnipolarSqr(); break;
        case saw:            shape = new (storage) LfoOscSaw(); break;
        case redNoise:       shape = new (storage) LfoOscNoiseRed(); break;
        // Any other class builds the sine and records sine.
        default:             shape = new (storage) LfoOscSin(); newClass = sine; break;
    }

    shapeClass = newClass;
}

void LfoOsc::destroy() noexcept
{
    // The old shape must be destroyed before construct reuses the same storage.
    if (shape != nullptr)
        shape->~LfoOscInterface();

    shape = nullptr;
    shapeClass = noShape;
}

void LfoOsc::setShapeClass (std::int32_t newClass)
{
    if (newClass < sine || newClass > redNoise)
        newClass = sine;

    if (newClass == shapeClass)
        return;

    // The phase is read before destroy, since the old shape is gone afterwards.
    const double phase = shape->getPhase();
    destroy();
    construct (newClass);
    shape->setSampleRate (sampleRate);
    shape->setPeriod (period);
    // When smoothing was already on, smoothedValue is kept, so the output glides from the old
    // shape to the new one.
    updateSmoothing();

    for (std::int32_t i = 0; i < 2; ++i)
        shape->setParam (i, params[i]);

    shape->setPhase (phase);
}

void LfoOsc::advance (std::int32_t samples)
{
    shape->advance (samples);

    if (smoothingActive)
    {
        // coefficient^samples by repeated squaring
        float power = 1.0f, base = smoothingCoefficient;

        // Works through samples bit by bit: for 5 (binary 101), the multiplies are base^1 and
        // base^4, giving the decay of 5 single-sample steps towards the shape's value after
        // advancing.
        for (auto n = (std::uint32_t) samples; n != 0; n >>= 1)
        {
            if ((n & 1u) != 0)
                power *= base;
            base *= base;
        }

        smoothedValue += (shape->getValue() - smoothedValue) * (1.0f - power);

        // Gliding towards 0 (half-square) would end in denormals.
        if (std::abs (smoothedValue) < std::numeric_limits<float>::min())
            smoothedValue = 0.0f;
    }
}

float LfoOsc::getValue() const
{
    return smoothingActive ? smoothedValue : shape->getValue();
}

void LfoOsc::setPeriod (float seconds)
{
    if (! (std::isfinite (seconds) && seconds > 0.0f))
        return;

    period = seconds;
    shape->setPeriod (seconds);
    updateSmoothing();
}

void LfoOsc::setSampleRate (float hz)
{
    if (! (std::isfinite (hz) && hz > 0.0f))
        return;

    sampleRate = hz;
    shape->setSampleRate (hz);
    updateSmoothing();
}

void LfoOsc::setSmoothing (float fractionOfPeriod)
{
    smoothing = std::isfinite (fractionOfPeriod) ? fractionOfPeriod : 0.0f;
    updateSmoothing();
}

void LfoOsc::setPhase (double phase)
{
    shape->setPhase (phase);
}

void LfoOsc::updateSmoothing() noexcept
{
    if (smoothing <= 0.0f)
    {
        smoothingCoefficient = 0.0f;
        smoothingActive = false;
        return;
    }

    // Starting from the shape's current value avoids a jump from a stale smoothedValue.
    if (! smoothingActive)
        smoothedValue = shape->getValue();

    // About 98 % of a step is covered within smoothing x period seconds.
    const float b = -5.75f / (smoothing * period * sampleRate + 0.1f);
    smoothingCoefficient = fastPow2 (b);
    smoothingActive = true;
}

float LfoOsc::fastPow2 (float x) noexcept
{
    // NaN also lands here.
    if (! (x > -126.0f))
        return 0.0f;   // below the normal range: the glide coefficient is simply 0

    if (x >= 128.0f)
        return std::numeric_limits<float>::max();

    const float whole = std::floor (x);
    const float f = x - whole;
    // The quadratic matches 2^f at f = 0 (1) and f = 1 (2); at f = 0.5 it gives 1.4167 against
    // 1.4142.
    float result = 1.0f + f * (0.6666667f + f * 0.33333334f);

    // Add the whole part to the float's exponent field.
    std::int32_t bits;
    std::memcpy (&bits, &result, sizeof bits);
    // The mantissa lies in [1, 2) and whole lies in -126..127, so adding whole << 23 multiplies by
    // 2^whole and the exponent stays normal.
    bits += (std::int32_t) whole * (1 << 23);
    std::memcpy (&result, &bits, sizeof bits);
    return result;
}
} // namespace corvane::tav::dsp
