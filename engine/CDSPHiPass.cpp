/*
 * Runs the one-pole high-pass y = c·y[n-1] + x[n] - x[n-1] on two channels with one shared
 * coefficient and separate double states per channel. setFrequency and setSampleRate both rebuild
 * the coefficient from the frequency and the inverse rate, then call reset, so either change
 * restarts the filter from silence.
 */
#include "engine/CDSPHiPass.h"

#include "engine/CDSPFlush.h"

CDSPHiPass::CDSPHiPass()
    : coefficient (cdsp::onePolePole (frequency, static_cast<double> (inverseSampleRate)))
{
}

CDSPHiPass::~CDSPHiPass() = default;

float CDSPHiPass::setSampleRate (float newSampleRate)
{
    const float ratio = CDSPBase::setSampleRate (newSampleRate);

    // Only a nonzero ratio from the base leads to a new coefficient and cleared states.
    if (ratio != 0.0f)
    {
        coefficient = cdsp::onePolePole (frequency, static_cast<double> (inverseSampleRate));
        reset();
    }

    return ratio;
}

void CDSPHiPass::setParameter (std::uint32_t, float value)
{
    setFrequency (value);
}

float CDSPHiPass::getParameter (std::uint32_t) const
{
    return frequency;
}

template <typename Sample>
void CDSPHiPass::processChannel (const Sample* input, Sample* output, std::int32_t numSamples,
                                 double& x1, double& y1) noexcept
{
    // States are copied into locals and written back after the loop; x1 is flushed on store so a
    // denormal or non-finite input does not carry into the next call.
    const double c = coefficient;
    double px = x1, py = y1;

    for (std::int32_t i = 0; i < numSamples; ++i)
    {
        const double x = static_cast<double> (input[i]);
        py = cdsp::flush (c * py + (x - px));
        px = x;
        output[i] = cdsp::flush (static_cast<Sample> (py));
    }

    x1 = cdsp::flush (px);
    y1 = py;
}

void CDSPHiPass::process (const float* const* inputs, float* const* outputs, std::int32_t numSamples)
{
    processChannel (inputs[0], outputs[0], numSamples, x1Left, y1Left);
    processChannel (inputs[1], outputs[1], numSamples, x1Right, y1Right);
}

void CDSPHiPass::process (const double* const* inputs, double* const* outputs, std::int32_t numSamples)
{
    processChannel (inputs[0], outputs[0], numSamples, x1Left, y1Left);
    processChannel (inputs[1], outputs[1], numSamples, x1Right, y1Right);
}

void CDSPHiPass::reset()
{
    x1Left = y1Left = x1Right = y1Right = 0.0;
}

void CDSPHiPass::setFrequency (float hz)
{
    hz = cdsp::sanitiseFrequency (hz);

    // An unchanged frequency returns early, so repeating the same value never clears the states.
    if (hz == frequency)
        return;

    frequency = hz;
    coefficient = cdsp::onePolePole (hz, static_cast<double> (inverseSampleRate));
    reset();
}
