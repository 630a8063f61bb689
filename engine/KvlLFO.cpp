/*
 * Produces a sine LFO from a 32-bit fixed-point phase. The top 8 bits index a 257-entry table and
 * the low 24 bits interpolate between neighbours. Tempo and sample rate set beatSamples, and
 * setSyncIndex turns that into periodSamples. Each render or skip first recomputes the increment
 * from the sync period or the user's float. The phase wraps at 2^32, one full cycle.
 */
#include "engine/KvlLFO.h"

#include <cmath>

namespace kvl
{
const float LFO::divisionBeats[LFO::numDivisions] = {
    16.0f, 12.0f, 8.0f, 7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.5f, 1.0f, 0.75f, 0.5f, 0.33333334f, 0.25f, 0.125f
};

LFO::LFO (float rate)
    : sampleRate (rate),
      beatSamples (static_cast<std::int64_t> (rate * 0.5f))
{
    // Entry 256 repeats entry 0, so valueAt can read index + 1 when index is 255.
    for (int i = 0; i < 257; ++i)
        sineTable[i] = std::sin (static_cast<float> (i) * 0.00390625f * 6.2831855f);

    periodSamples = static_cast<std::uint32_t> (beatSamples);
}

void LFO::setSampleRate (float newSampleRate)
{
    if (! (newSampleRate > 0.0f))
        return;

    sampleRate = newSampleRate;
    beatSamples = static_cast<std::int64_t> (60.0f / tempo * sampleRate);
    phase = 0;
}

void LFO::setTempo (float bpm)
{
    if (! (bpm > 0.0f))
        return;

    tempo = bpm;
    beatSamples = static_cast<std::int64_t> (60.0f / bpm * sampleRate);
}

void LFO::setSyncIndex (unsigned index)
{
    syncIndex = index;

    if (index >= static_cast<unsigned> (numDivisions))
        return;

    const float factor = divisionBeats[index];

    // Whole factors multiply as integers. Fractional ones go through float, so 22050 beats at 0.75
    // gives 16537.5, truncated to 16537.
    if (factor == std::floor (factor))
        periodSamples = static_cast<std::uint32_t> (beatSamples * static_cast<std::int64_t> (factor));
    else
        periodSamples = static_cast<std::uint32_t> (static_cast<std::int64_t> (static_cast<float> (beatSamples) * factor));
}

float LFO::getEffectiveRate() const noexcept
{
    if (sync)
        return sampleRate / static_cast<float> (periodSamples > 0 ? periodSamples : 1u);

    return rateSource != nullptr ? *rateSource : 0.0f;
}

void LFO::updateIncrement() noexcept
{
    const float rate = getEffectiveRate();
    // Cycles per sample times 2^32 (256 table steps of 2^24): 1 Hz at 48000 Hz gives about 89478
    // per sample.
    const auto steps = static_cast<double> (rate) * 256.0 / static_cast<double> (sampleRate) * 16777216.0;

    // Negative, NaN or absurd rates stop the sweep instead of converting out of range.
    increment = (steps >= 0.0 && steps < 9.0e18) ? static_cast<std::uint32_t> (static_cast<std::int64_t> (steps)) : 0u;
}

float LFO::valueAt (std::uint32_t p) const noexcept
{
    // The top 8 bits give 0..255.
    const auto index = p >> 24;
    const float fraction = static_cast<float> (p & 0xFFFFFFu) * (1.0f / 16777216.0f);
    const float a = sineTable[index];
    return a + (sineTable[index + 1] - a) * fraction;
}

void LFO::render (unsigned numSamples) noexcept
{
    updateIncrement();

    if (output == nullptr)
        return;

    for (unsigned i = 0; i < numSamples; ++i)
    {
        output[i] = valueAt (phase);
        phase += increment;
    }
}

void LFO::skip (unsigned numSamples) noexcept
{
    updateIncrement();

    // As in render, the phase stays put when no output buffer is set.
    if (output != nullptr)
        phase += increment * static_cast<std::uint32_t> (numSamples); // wraps as the steps would
}
} // namespace kvl
