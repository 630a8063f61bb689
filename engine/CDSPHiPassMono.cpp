/*
 * Single-channel form of the same high-pass that holds its own sample rate; the block loops and
 * processSample share x1 and y1, so both can be used on one instance.
 */
#include "engine/CDSPHiPassMono.h"

CDSPHiPassMono::CDSPHiPassMono()
    : coefficient (cdsp::onePolePole (frequency, 1.0 / 44100.0))
{
}

CDSPHiPassMono::~CDSPHiPassMono() = default;

void CDSPHiPassMono::process (const float* input, float* output, std::int32_t numSamples)
{
    const double c = coefficient;
    double px = x1, py = y1;

    for (std::int32_t i = 0; i < numSamples; ++i)
    {
        const double x = input[i];
        py = cdsp::flush (c * py + (x - px));
        px = x;
        // Float output is flushed again because narrowing a small double can land in the float
        // denormal range; the double loop skips this.
        output[i] = cdsp::flush (static_cast<float> (py));
    }

    x1 = cdsp::flush (px);
    y1 = py;
}

void CDSPHiPassMono::process (const double* input, double* output, std::int32_t numSamples)
{
    const double c = coefficient;
    double px = x1, py = y1;

    for (std::int32_t i = 0; i < numSamples; ++i)
    {
        const double x = input[i];
        py = cdsp::flush (c * py + (x - px));
        px = x;
        output[i] = py;
    }

    x1 = cdsp::flush (px);
    y1 = py;
}

void CDSPHiPassMono::setFrequency (float hz)
{
    hz = cdsp::sanitiseFrequency (hz);

    if (hz == frequency)
        return;

    frequency = hz;
    coefficient = cdsp::onePolePole (hz, static_cast<double> (inverseSampleRate));
    reset();
}

void CDSPHiPassMono::setSampleRate (float newSampleRate)
{
    // NaN fails both comparisons, so zero, negative, NaN, infinite and unchanged rates all return
    // with coefficient and states untouched.
    if (! (newSampleRate > 0.0f) || ! (newSampleRate < 3.4e38f) || newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    inverseSampleRate = 1.0f / newSampleRate;
    coefficient = cdsp::onePolePole (frequency, static_cast<double> (inverseSampleRate));
    reset();
}

void CDSPHiPassMono::reset() noexcept
{
    x1 = 0.0;
    y1 = 0.0;
}
