/*
 * Keeps the phase state shared by every LFO shape. The rate and period setters ignore bad input
 * and recompute the per-sample increment. advance moves the phase by whole samples and wraps it
 * back into [0, 1).
 */
#include "engine/LfoOscInterface.h"

#include <cmath>

namespace corvane::tav::dsp
{
void LfoOscInterface::setSampleRate (float hz)
{
    if (! (std::isfinite (hz) && hz > 0.0f))
        return;

    sampleRate = hz;
    updateIncrement();
}

void LfoOscInterface::setPeriod (float seconds)
{
    if (! (std::isfinite (seconds) && seconds > 0.0f))
        return;

    period = seconds;
    updateIncrement();
}

void LfoOscInterface::setPhase (double newPhase)
{
    if (std::isfinite (newPhase))
        phase = newPhase - std::floor (newPhase);
}

void LfoOscInterface::setParam (std::int32_t, double) {}
bool LfoOscInterface::isParamIndexValid (unsigned) const { return false; }

void LfoOscInterface::advance (std::int32_t samples)
{
    phase += samples * increment;

    // Subtracting the whole part keeps the fraction a reset would lose.
    if (phase >= 1.0)
        phase -= std::floor (phase);
}

void LfoOscInterface::reset() {}

void LfoOscInterface::updateIncrement() noexcept
{
    // One cycle spans period * sampleRate samples, so 1 s at 48000 Hz gives an increment of
    // 1/48000.
    increment = 1.0 / ((double) period * (double) sampleRate);
}
} // namespace corvane::tav::dsp
