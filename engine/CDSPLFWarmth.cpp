/*
 * Adds a scaled band of the input back onto the dry signal: each block is cut into 64-sample
 * chunks that pass through the high-pass and then the low-pass into fixed float work buffers, and
 * the output is input plus amount times band. The double path first converts each chunk to float
 * in the work buffers.
 */
#include "engine/CDSPLFWarmth.h"

#include <algorithm>

CDSPLFWarmth::CDSPLFWarmth()
{
    highPass.setFrequency (180.0f);
    lowPass.setFrequency (450.0f);
}

CDSPLFWarmth::~CDSPLFWarmth() = default;

float CDSPLFWarmth::setSampleRate (float newSampleRate)
{
    const float ratio = CDSPBase::setSampleRate (newSampleRate);

    if (ratio != 0.0f)
    {
        lowPass.setSampleRate (newSampleRate);
        highPass.setSampleRate (newSampleRate);
        reset();
    }

    return ratio;
}

void CDSPLFWarmth::setParameter (std::uint32_t, float value)
{
    // Stored doubled, so a host value of 0 to 1 gives a band gain of 0 to 2; getParameter halves
    // it back.
    amount = 2.0f * value;
}

float CDSPLFWarmth::getParameter (std::uint32_t) const
{
    return amount * 0.5f;
}

void CDSPLFWarmth::process (const float* const* inputs, float* const* outputs, std::int32_t numSamples)
{
    float* const work[2] = { workLeft, workRight };

    // Chunking lets blocks of any length use the fixed 64-sample work arrays; 150 samples run as
    // 64, 64 and 22.
    for (std::int32_t start = 0; start < numSamples; start += chunkSize)
    {
        const std::int32_t n = std::min (chunkSize, numSamples - start);
        const float* const in[2] = { inputs[0] + start, inputs[1] + start };

        // The filters write into work, not outputs, so the input is still there for the dry sum;
        // each output sample is written only after its input sample is read, which lets inputs and
        // outputs share buffers.
        highPass.process (in, work, n);
        lowPass.process (work, work, n);

        for (int ch = 0; ch < 2; ++ch)
            for (std::int32_t i = 0; i < n; ++i)
                outputs[ch][start + i] = in[ch][i] + amount * work[ch][i];
    }
}

void CDSPLFWarmth::process (const double* const* inputs, double* const* outputs, std::int32_t numSamples)
{
    float* const work[2] = { workLeft, workRight };
    const double gain = amount;

    for (std::int32_t start = 0; start < numSamples; start += chunkSize)
    {
        const std::int32_t n = std::min (chunkSize, numSamples - start);

        for (int ch = 0; ch < 2; ++ch)
            for (std::int32_t i = 0; i < n; ++i)
                work[ch][i] = static_cast<float> (inputs[ch][start + i]);

        highPass.process (work, work, n);
        lowPass.process (work, work, n);

        for (int ch = 0; ch < 2; ++ch)
            for (std::int32_t i = 0; i < n; ++i)
                outputs[ch][start + i] = inputs[ch][start + i] + gain * static_cast<double> (work[ch][i]);
    }
}

void CDSPLFWarmth::reset()
{
    lowPass.reset();
    highPass.reset();
}
