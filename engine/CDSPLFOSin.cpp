/*
 * Advances a phase in [-1, 1] and maps it through a parabola to a value between minimum and
 * minimum plus range. getNextValue reads one value and then jumps the phase by numSamples steps;
 * addTo and addToStereo step once per element; all three share one phase.
 */
#include "engine/CDSPLFOSin.h"

#include "engine/CDSPFlush.h"

CDSPLFOSin::~CDSPLFOSin() = default;

float CDSPLFOSin::setSampleRate (float newSampleRate)
{
    const float ratio = CDSPBase::setSampleRate (newSampleRate);

    if (ratio != 0.0f)
        increment = cdsp::sanitiseFrequency (frequency) * inverseSampleRate; // still 0 while no rate is set

    return ratio;
}

void CDSPLFOSin::reset()
{
    // Restarts at startPhase; at the default -0.5 the parabola gives 0, so the next value is the
    // minimum.
    phase = startPhase;
}

void CDSPLFOSin::setFrequency (float hz)
{
    hz = cdsp::sanitiseFrequency (hz);

    if (hz == frequency)
        return;

    frequency = hz;
    increment = hz * inverseSampleRate;
}

float CDSPLFOSin::getNextValue (std::int32_t numSamples)
{
    // The value comes from the phase before it advances; at 48000 Hz and 1 Hz the increment is
    // 1/48000, so a call with 480 moves the phase by 0.01.
    const float value = minimum + offset();
    phase = wrapPhase (phase + static_cast<float> (numSamples) * increment);
    return value;
}

template <typename Sample>
void CDSPLFOSin::addToImpl (Sample* values, std::int32_t count) noexcept
{
    for (std::int32_t i = 0; i < count; ++i)
    {
        values[i] += static_cast<Sample> (minimum + offset());
        phase = wrapPhase (phase + increment);
    }
}

template <typename Sample>
void CDSPLFOSin::addToStereoImpl (Sample* left, Sample* right, std::int32_t count) noexcept
{
    for (std::int32_t i = 0; i < count; ++i)
    {
        const float d = offset();
        left[i] += static_cast<Sample> (minimum + d);
        // The right channel is the left reflected inside the bounds, so each left and right pair
        // sums to minimum + maximum.
        right[i] += static_cast<Sample> (maximum - d);
        phase = wrapPhase (phase + increment);
    }
}

void CDSPLFOSin::addTo (float* values, std::int32_t count) { addToImpl (values, count); }

void CDSPLFOSin::addTo (double* values, std::int32_t count) { addToImpl (values, count); }

void CDSPLFOSin::addToStereo (float* left, float* right, std::int32_t count) { addToStereoImpl (left, right, count); }

void CDSPLFOSin::addToStereo (double* left, double* right, std::int32_t count) { addToStereoImpl (left, right, count); }
