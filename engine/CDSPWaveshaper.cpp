/*
 * Applies the stateless magnitude curve to both channels sample by sample, which leaves reset
 * nothing to clear; setDrive turns drive into the curve constant c through k.
 */
#include "engine/CDSPWaveshaper.h"

#include <algorithm>

CDSPWaveshaper::~CDSPWaveshaper() = default;

void CDSPWaveshaper::setParameter (std::uint32_t, float value)
{
    setDrive (value);
}

float CDSPWaveshaper::getParameter (std::uint32_t) const
{
    return drive;
}

void CDSPWaveshaper::process (const float* const* inputs, float* const* outputs, std::int32_t numSamples)
{
    for (int ch = 0; ch < 2; ++ch)
        for (std::int32_t i = 0; i < numSamples; ++i)
            outputs[ch][i] = shape (inputs[ch][i]);
}

void CDSPWaveshaper::process (const double* const* inputs, double* const* outputs, std::int32_t numSamples)
{
    for (int ch = 0; ch < 2; ++ch)
        for (std::int32_t i = 0; i < numSamples; ++i)
            outputs[ch][i] = shape (inputs[ch][i]);
}

void CDSPWaveshaper::reset() {}

void CDSPWaveshaper::setDrive (float newDrive)
{
    // With drive in 0..1, k = 0.5 + 0.37 drive spans 0.5..0.87 and c spans -1..about -0.149; drive
    // 0.5 gives k 0.685 and c ≈ -0.460.
    newDrive = newDrive > 0.0f ? std::min (newDrive, 1.0f) : 0.0f; // NaN gives 0 too

    if (newDrive == drive)
        return;

    drive = newDrive;
    k = newDrive * 0.37f + 0.5f;
    c = 1.0f - 1.0f / k;
}
