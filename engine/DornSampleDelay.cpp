/*
 * Read and write indices start equal and advance together, so each sample reads a slot before
 * overwriting it with the new input; output lags input by exactly length samples, and length is at
 * least one.
 */
#include "engine/DornSampleDelay.h"

#include <algorithm>

DornSampleDelay::DornSampleDelay (std::uint32_t lengthInSamples, float)
    : length (std::max (lengthInSamples, 1u)), buffer (length, 0.0f)
{
}

void DornSampleDelay::process (const float* input, float* output, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float y = buffer[readIndex];
        buffer[writeIndex] = input[i];
        output[i] = y;

        if (++readIndex == length)
            readIndex = 0;

        if (++writeIndex == length)
            writeIndex = 0;
    }
}

void DornSampleDelay::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    readIndex = 0;
    writeIndex = 0;
}
