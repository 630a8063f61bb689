/*
 * Keeps the per-sample multiplier in step with sample rate and fade time. Over n samples,
 * coefficient is 0.001^(-1/n): at 44100 Hz, 0.1 s gives n = 4410, and 4410 steps take 0.001 to 1.
 */
#include "engine/LfoFadeIn.h"

#include <cmath>

namespace corvane::tav::dsp
{
void LfoFadeIn::setSampleRate (float hz)
{
    if (! (std::isfinite (hz) && hz > 0.0f))
        return;

    sampleRate = hz;
    updateCoefficient();
}

void LfoFadeIn::setTime (float seconds)
{
    time = (std::isfinite (seconds) && seconds > 0.0f) ? seconds : 0.0f;
    updateCoefficient();
}

void LfoFadeIn::restart() noexcept
{
    level = isShorterThanOneSample() ? 1.0 : (double) start;
}

void LfoFadeIn::updateCoefficient() noexcept
{
    const float n = sampleRate * time;

    // start x coefficient^n = 1
    coefficient = n < 1.0f ? 1.0 : std::exp (-std::log ((double) start) / (double) n);
}
} // namespace corvane::tav::dsp
