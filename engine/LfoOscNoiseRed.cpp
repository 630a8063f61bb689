/*
 * Advances red noise on a slower control clock. Each advance adds its samples to a counter and
 * draws one white value per 256 samples. That value feeds two one-pole stages in series.
 * updateFilter recomputes their coefficient and level scale whenever the rate or period changes.
 */
#include "engine/LfoOscNoiseRed.h"

#include <algorithm>
#include <cmath>

namespace corvane::tav::dsp
{
LfoOscNoiseRed::LfoOscNoiseRed()
{
    // The member defaults leave coefficient and scale at 0, so the filter must be computed before
    // the first tick.
    updateFilter();
    reset();
}

void LfoOscNoiseRed::setSampleRate (float hz)
{
    LfoOscInterface::setSampleRate (hz);
    updateFilter();
}

void LfoOscNoiseRed::setPeriod (float seconds)
{
    LfoOscInterface::setPeriod (seconds);
    updateFilter();
}

void LfoOscNoiseRed::advance (std::int32_t samples)
{
    LfoOscInterface::advance (samples);
    tickCounter += samples;

    // One large advance can run several ticks: advancing 300 samples and then 300 more ticks twice
    // and leaves 88 in the counter.
    while (tickCounter >= samplesPerTick)
    {
        tickCounter -= samplesPerTick;

        // 31-bit linear congruential generator.
        seed = (std::int32_t) (((std::uint32_t) seed * 1103515245u + 12345u) & 0x7fffffffu);

        const float white = (float) (seed - 1073741823) * scale;
        stage1 += (white - stage1) * coefficient;
        stage2 += (stage1 - stage2) * coefficient;
    }
}

void LfoOscNoiseRed::reset()
{
    seed = 1;
    stage1 = stage2 = 0.0f;
    tickCounter = 0;
}

void LfoOscNoiseRed::updateFilter() noexcept
{
    const float controlRate = sampleRate * 0.00390625f;
    const float cutoff = std::min (1.0f / period, controlRate * 0.4375f);

    // One-pole coefficient for that cutoff; in double, so long periods at high
    // rates (cos very close to 1) keep their precision.
    const double c = std::cos (6.283185307179586 * (double) cutoff / (double) controlRate);
    const double b = 2.0 - c;
    coefficient = (float) (std::sqrt (b * b - 1.0) + 1.0 - b);
    scale = (float) (std::sqrt ((double) controlRate / (2.0 * (double) cutoff)) * 0x1p-30);
}
} // namespace corvane::tav::dsp
