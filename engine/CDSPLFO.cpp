/*
 * Holds the bounds shared by the modulation sources; every setter keeps range equal to maximum
 * minus minimum, and the addTo variants here do nothing unless a subclass overrides them.
 */
#include "engine/CDSPLFO.h"

#include <cmath>

CDSPLFO::~CDSPLFO() = default;

float CDSPLFO::getFrequency() const { return frequency; }

float CDSPLFO::getMinimum() const { return minimum; }

void CDSPLFO::setMinimum (float value)
{
    if (value == minimum)
        return;

    minimum = value;
    range = maximum - minimum;
}

float CDSPLFO::getMaximum() const { return maximum; }

void CDSPLFO::setMaximum (float value)
{
    if (value == maximum)
        return;

    maximum = value;
    range = maximum - minimum;
}

void CDSPLFO::setRange (float newMinimum, float newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    range = maximum - minimum;
}

void CDSPLFO::setStartPhase (float phase)
{
    if (std::isfinite (phase))
        startPhase = wrapPhase (phase);
}

double CDSPLFO::getNextValueDouble (std::int32_t numSamples)
{
    return static_cast<double> (getNextValue (numSamples));
}

void CDSPLFO::addTo (float*, std::int32_t) {}

void CDSPLFO::addTo (double*, std::int32_t) {}

void CDSPLFO::addToStereo (float*, float*, std::int32_t) {}

void CDSPLFO::addToStereo (double*, double*, std::int32_t) {}

float CDSPLFO::wrapPhase (float phase) noexcept
{
    // Folds by whole periods of 2: for 2.5, floor (1.75) = 1 gives 0.5; values from -1 to 1 pass
    // unchanged.
    if (phase > 1.0f || phase < -1.0f)
        phase -= 2.0f * std::floor ((phase + 1.0f) * 0.5f);

    return phase;
}
