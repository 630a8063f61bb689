#pragma once

#include "engine/CDSPLFO.h"

/** Parabolic sine between the bounds. The phase spans 2 per cycle and advances by
    frequency / sampleRate per sample, so one cycle lasts 2 * sampleRate / frequency samples.
    It stands still until a frequency is set; the first value is the minimum (start phase -0.5). */
class CDSPLFOSin : public CDSPLFO
{
public:
    CDSPLFOSin() = default;
    ~CDSPLFOSin() override;

    float setSampleRate (float newSampleRate) override;
    void reset() override;

    /** Negative or NaN rates stop the LFO. */
    void setFrequency (float hz) override;
    float getNextValue (std::int32_t numSamples) override;
    void addTo (float* values, std::int32_t count) override;
    void addTo (double* values, std::int32_t count) override;
    void addToStereo (float* left, float* right, std::int32_t count) override;
    void addToStereo (double* left, double* right, std::int32_t count) override;

private:
    /** Offset above the minimum at the present phase. */
    float offset() const noexcept
    {
        const float p = phase;
        const float magnitude = p < 0.0f ? -p : p;
        return (2.0f * p * (1.0f - magnitude) + 0.5f) * range;
    }

    template <typename Sample> void addToImpl (Sample* values, std::int32_t count) noexcept;
    template <typename Sample> void addToStereoImpl (Sample* left, Sample* right, std::int32_t count) noexcept;

    float phase = -0.5f;
    float increment = 0.0f;
};
