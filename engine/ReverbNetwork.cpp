#include "engine/ReverbNetwork.h"

#include "engine/CDSPFlush.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float baseDelays[ReverbNetwork::numLines] = { 0.007f, 0.011f, 0.013f, 0.017f, 0.019f, 0.023f, 0.029f, 0.031f };
constexpr float spreadSigns[ReverbNetwork::numLines] = { 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f };

/** In place: v := H v with H the Sylvester-ordered 8 x 8 Hadamard sign matrix. */
inline void hadamard8 (float* v) noexcept
{
    for (int span = 1; span < ReverbNetwork::numLines; span <<= 1)
        for (int start = 0; start < ReverbNetwork::numLines; start += span << 1)
            for (int i = start; i < start + span; ++i)
            {
                const float a = v[i], b = v[i + span];
                v[i] = a + b;
                v[i + span] = a - b;
            }
}
} // namespace

void ReverbNetwork::prepare (float rate)
{
    sampleRate = rate;
    maxDelay = static_cast<int> (rate * 1.0f);
    length = maxDelay + 2;

    for (auto& line : lines)
        line.assign (static_cast<size_t> (length), 0.0f);

    writeIndex = 0;
    twoPiOverRate = 6.2831855f / rate;
    sizeFactor = std::min (1.0f, (static_cast<float> (maxDelay) / rate) * 0.1f / 0.031f);
    clear();
}

void ReverbNetwork::clear() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    writeIndex = 0;
    std::fill (std::begin (taps), std::end (taps), 0.0f);
    highPassState = 0.0f;
    lowPassState = 0.0f;
}

void ReverbNetwork::updateDamping (float damping) noexcept
{
    const float c = std::clamp (damping, -1.0f, 1.0f);
    const float high = std::max (c, 0.0f);
    const float low = std::min (c + 1.0f, 1.0f);
    const float newHighPass = high * high * 1980.0f + 20.0f;
    const float newLowPass = low * low * 19980.0f + 20.0f;

    // expf only when a corner moves.
    if (newHighPass != highPassCorner)
    {
        highPassCorner = newHighPass;
        highPassCoefficient = 1.0f - std::exp (-newHighPass * twoPiOverRate);
    }

    if (newLowPass != lowPassCorner)
    {
        lowPassCorner = newLowPass;
        lowPassCoefficient = 1.0f - std::exp (-newLowPass * twoPiOverRate);
    }
}

void ReverbNetwork::process (float* samples, int numSamples, const float* gain, const float* modulation,
                             float size, float damping, float offset) noexcept
{
    if (length == 0)
        return;

    updateDamping (damping);

    const float t = sizeFactor * 9.0f * size + 1.0f;
    const float maxDelaySamples = static_cast<float> (maxDelay);
    const float lengthF = static_cast<float> (length);
    float baseSamples[numLines];

    for (int k = 0; k < numLines; ++k)
        baseSamples[k] = baseDelays[k] * t * sampleRate;

    float* buffers[numLines];

    for (int k = 0; k < numLines; ++k)
        buffers[k] = lines[k].data();

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float g = gain[i];
        const float spread = (offset + modulation[i]) * sampleRate;
        float mixed[numLines];
        std::copy (std::begin (taps), std::end (taps), mixed);
        hadamard8 (mixed);

        float y[numLines];
        const float writePosition = static_cast<float> (writeIndex);

        for (int k = 0; k < numLines; ++k)
        {
            float* line = buffers[k];
            line[writeIndex] = mixed[k] * g + x;

            const float d = std::clamp (baseSamples[k] + spreadSigns[k] * spread, 0.0f, maxDelaySamples);
            float p = writePosition - d;

            if (p < 0.0f)
                p += lengthF;

            int j = static_cast<int> (p);
            const float f = p - static_cast<float> (j);
            const int a = j == 0 ? length - 1 : j - 1;

            if (j >= length)
                j -= length;

            // The value read lies one sample before p.
            y[k] = line[a] + (line[j] - line[a]) * f;
        }

        if (++writeIndex == length)
            writeIndex = 0;

        highPassState = cdsp::flush (highPassState + (y[0] - highPassState) * highPassCoefficient);
        const float v = y[0] - highPassState;
        lowPassState = cdsp::flush (lowPassState + (v - lowPassState) * lowPassCoefficient);
        y[0] = lowPassState;

        for (int k = 0; k < numLines; ++k)
            taps[k] = cdsp::flush (y[k]);

        samples[i] = y[0] * 0.35f;
    }
}
