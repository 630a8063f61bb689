#pragma once

#include "engine/CDSPFlush.h"

#include <cstdint>

/** One-pole high-pass for one channel: y = c y[n-1] + x[n] - x[n-1], c = exp (-2 pi f / fs),
    zero gain at DC; states in double. 60 Hz at 44100 Hz after construction. */
class CDSPHiPassMono
{
public:
    CDSPHiPassMono();
    virtual ~CDSPHiPassMono();

    virtual void process (const float* input, float* output, std::int32_t numSamples);
    virtual void process (const double* input, double* output, std::int32_t numSamples);

    /** One sample of the same recurrence, for per-sample owners. */
    double processSample (double x) noexcept
    {
        y1 = cdsp::flush (static_cast<double> (coefficient) * y1 + (x - x1));
        x1 = cdsp::flush (x);
        return y1;
    }

    float processSample (float x) noexcept
    {
        return cdsp::flush (static_cast<float> (processSample (static_cast<double> (x))));
    }

    /** A new frequency recomputes the coefficient and clears the states; the present one changes
        nothing. Negative or NaN frequencies give 0 Hz. */
    void setFrequency (float hz);
    float getFrequency() const noexcept { return frequency; }

    /** Keeps the corner frequency in Hz at the new rate and clears the states. A rate of 0,
        a negative or non-finite rate, or the present rate changes nothing. */
    void setSampleRate (float newSampleRate);
    float getSampleRate() const noexcept { return sampleRate; }
    float getCoefficient() const noexcept { return coefficient; }

    void reset() noexcept;

private:
    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    double x1 = 0.0, y1 = 0.0;
    float frequency = 60.0f;
    float coefficient = 0.0f;
};
