/*
 * Gives the stereo blocks their default behaviour: the setters, both process overloads and reset
 * do nothing, and getParameter returns 0. setSampleRate keeps the derived rate fields in step.
 */
#include "engine/CDSPBase.h"

#include <cmath>

CDSPBase::~CDSPBase() = default;

float CDSPBase::setSampleRate (float newSampleRate)
{
    if (! (newSampleRate > 0.0f) || ! std::isfinite (newSampleRate) || newSampleRate == sampleRate)
        return 0.0f;

    // The ratio is taken against the old rate before that rate is replaced; going from 44100 to
    // 48000 gives about 1.088.
    rateRatio = newSampleRate / sampleRate;
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0f / newSampleRate;
    samplesPerMillisecond = newSampleRate * 0.001f;
    return rateRatio;
}

void CDSPBase::setParameter (std::uint32_t, float) {}

float CDSPBase::getParameter (std::uint32_t) const { return 0.0f; }

void CDSPBase::process (const float* const*, float* const*, std::int32_t) {}

void CDSPBase::process (const double* const*, double* const*, std::int32_t) {}

void CDSPBase::reset() {}
