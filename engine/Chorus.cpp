/*
 * Implements the chorus's filter design, mix ramps and rate-dependent setup. setMode picks filter
 * corners and the cross weight, and update designs the input, cross and damping filters from them
 * at the current sampleRate. setMix starts linear ramps of the dry, wet and lowpass amounts over
 * rampLength samples, and snapMix ends them at once. setSampleRate reruns update, the smoother
 * coefficients and the depth and rate setters, because all of them derive from sampleRate.
 */
#include "engine/Chorus.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

float flushFloat (float v) noexcept
{
    // Adding then subtracting 1e-16 rounds tiny magnitudes to 0; for example, a denormal 1e-40
    // becomes 1e-16 - 1e-16 = 0, while magnitudes far above 1e-16 pass essentially unchanged.
    volatile float lifted = v + 1.0e-16f; // volatile: keep the rounding the flush relies on
    return lifted - 1.0e-16f;
}

double flushDouble (double v) noexcept
{
    return std::abs (v) < 1.0e-20 ? 0.0 : v;
}
} // namespace

//==============================================================================
void Chorus::TwoPole::design (float frequency, float q, float baseRate) noexcept
{
    // The engine runs at twice the base rate.
    const double a = (double) frequency * 0.5 / (double) baseRate;
    // With r = exp(-pi a / q), a1 = 2 r cos(2 pi a) and a2 = r squared. For 180 Hz at base rate
    // 44100 and q 0.5: a ≈ 0.00204, r ≈ 0.9873, a1 ≈ 1.974 and a2 ≈ 0.9747.
    a1 = (float) (std::exp (-pi * a / (double) q) * 2.0 * std::cos (2.0 * pi * a));
    a2 = (float) std::exp (-2.0 * pi * a / (double) q);
    g = 1.0f;
}

void Chorus::TwoPole::flush() noexcept
{
    y1 = flushDouble (y1);
    y2 = flushDouble (y2);
}

//==============================================================================
Chorus::Chorus()
    : ringStorage ((std::size_t) ringStorageFrames * 2, 0.0f), ring (ringStorage.data())
{
    // Smoothing coefficient for a 1.5 Hz one-pole at the initial rate; at 48 kHz it would be about
    // 0.000196. setSampleRate recomputes it.
    const float smoothing = (float) (1.0 - std::exp (-2.0 * pi * 1.5 / (double) sampleRate));

    for (auto& s : smoothers)
        s.coefficient = smoothing;
}

Chorus::~Chorus() = default;

// Each unit covers four floats, so the pointers advance by 4 n per chunk; with maxChunkUnits 128,
// for example, 300 units run as 128, 128 and 44.
void Chorus::processChunked (const float* input, float* output, std::int32_t units)
{
    while (units > 0)
    {
        const auto n = units < maxChunkUnits ? units : maxChunkUnits;
        processChunk (input, output, n);
        input += 4 * n;
        output += 4 * n;
        units -= n;
    }
}

void Chorus::reset()
{
    // Restarts the write position and clears the ring but leaves the filter states, whereas
    // silence clears the ring and filters and keeps writeIndex.
    writeIndex = 1;
    std::memset (ring, 0, sizeof (float) * (std::size_t) ringStorageFrames * 2);
}

void Chorus::silence() noexcept
{
    std::memset (ring, 0, sizeof (float) * (std::size_t) ringStorageFrames * 2);

    for (auto* f : { &crossFilterRight, &crossFilterLeft, &inputFilterLeft, &inputFilterRight })
        f->y1 = f->y2 = 0.0;

    lowpassLeft.state = 0.0f;
    lowpassRight.state = 0.0f;
}

void Chorus::setMix (std::int32_t percent)
{
    // A zero percent leaves active unchanged here; snapMix is where it turns off.
    if (percent != 0)
        active = 1;

    mixTarget = percent;
    rampCounter = rampLength;

    // Percent 60 gives r 0.6: dry 0.7, wet 0.3 and lowpass 0.36 times lowpassScale. Each step
    // spreads the gap from the current value over rampLength samples.
    const float r = (float) percent / 100.0f;
    lowpassTarget = r * r * lowpassScale;
    dryTarget = 1.0f - r / 2.0f;
    wetTarget = r / 2.0f;

    lowpassStep = (lowpassTarget - lowpassAmount) / (float) rampLength;
    dryStep = (dryTarget - dryGain) / (float) rampLength;
    wetStep = (wetTarget - wetGain) / (float) rampLength;
}

void Chorus::snapMix() noexcept
{
    dryGain = dryTarget;
    wetGain = wetTarget;
    lowpassAmount = lowpassTarget;
    dryStep = wetStep = lowpassStep = 0.0f;
    rampCounter = 0;
    active = mixTarget != 0 ? 1 : 0;
}

void Chorus::setSampleRate (float newSampleRate)
{
    // Rejects zero, negative, NaN and infinite rates and keeps all derived state.
    if (! (newSampleRate > 0.0f) || ! std::isfinite (newSampleRate))
        return;

    sampleRate = newSampleRate;
    // Ramps last a tenth of a second, for example 4800 samples at 48 kHz. A rate below 10 Hz would
    // give 0, which is held at 1 so that the steps never divide by zero.
    const auto length = (std::int32_t) (newSampleRate * 0.1f);
    rampLength = length > 0 ? length : 1;
    rampReciprocal = 1.0f / (float) rampLength;
    update();

    const float smoothing = (float) (1.0 - std::exp (-2.0 * pi * 1.5 / (double) newSampleRate));

    for (auto& s : smoothers)
        s.coefficient = smoothing;

    // Depth and rate are held in frames per frame at the old rate: recompute them.
    if (depthMs >= 0.0f)
        setDepth (depthMs);

    if (rateHz >= 0.0f)
        setRate (rateHz);
}

void Chorus::onRampEnd() {}

void Chorus::setMode (std::int32_t newMode)
{
    mode = newMode;

    // Modes up to 2 share one set of corners. Modes 3 and above use lower input and damping
    // corners; only modes 3 and 4 weight the cross path at 0.5, and mode 4 doubles the cross
    // corner to 560 Hz.
    inputFilterQ = 0.5f;
    crossFilterQ = 0.5f;
    baseDelayMs = 9.5f;
    crossFilterFrequency = 280.0f;

    if (newMode <= 2)
    {
        inputFilterFrequency = 180.0f;
        dampingFrequency = 3000.0f;
        crossWeight = 0.21f;
    }
    else
    {
        inputFilterFrequency = 45.0f;
        dampingFrequency = 750.0f;
        crossWeight = newMode >= 5 ? 0.21f : 0.5f;

        if (newMode == 4)
            crossFilterFrequency = 560.0f;
    }

    update();
}

void Chorus::update()
{
    updateBaseDelay();
    inputFilterLeft.design (inputFilterFrequency, inputFilterQ, sampleRate);
    inputFilterRight.design (inputFilterFrequency, inputFilterQ, sampleRate);
    crossFilterLeft.design (crossFilterFrequency, crossFilterQ, sampleRate);
    crossFilterRight.design (crossFilterFrequency, crossFilterQ, sampleRate);

    // One-pole coefficient at the doubled engine rate: 3000 Hz at 44100 gives k ≈ 1 - exp(-0.2137)
    // ≈ 0.192.
    const float k = (float) (1.0 - std::exp (-2.0 * pi * (double) dampingFrequency * 0.5 / (double) sampleRate));
    lowpassLeft.k = k;
    lowpassRight.k = k;
}

// Flushes only the filter and lowpass states; the ring is left as it is.
void Chorus::flushStates() noexcept
{
    for (auto* f : { &crossFilterRight, &crossFilterLeft, &inputFilterLeft, &inputFilterRight })
        f->flush();

    lowpassLeft.state = flushFloat (lowpassLeft.state);
    lowpassRight.state = flushFloat (lowpassRight.state);
}
