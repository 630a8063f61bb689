/*
 * Delays by whole samples through a circular buffer one slot longer than the largest delay,
 * writing each input before reading the slot delay samples behind it.
 */
#include "engine/ReverbPredelay.h"

#include <algorithm>

void ReverbPredelay::prepare (float rate)
{
    sampleRate = rate;
    maxDelay = static_cast<int> (rate);
    // One spare slot so a full second's delay reads the oldest slot, not the one just written:
    // 48000 Hz gives 48001 slots.
    buffer.assign (static_cast<size_t> (maxDelay + 1), 0.0f);
    writeIndex = 0;
}

void ReverbPredelay::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

void ReverbPredelay::silence() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

void ReverbPredelay::skip (int numSamples) noexcept
{
    if (! buffer.empty() && numSamples > 0)
        writeIndex = static_cast<int> ((static_cast<long long> (writeIndex) + numSamples) % static_cast<long long> (buffer.size()));
}

void ReverbPredelay::process (float* samples, int numSamples, float seconds) noexcept
{
    if (buffer.empty())
        return;

    const float wanted = seconds * sampleRate;
    // Zero, negative or NaN times give delay 0, which returns the sample just written.
    const int delay = wanted > 0.0f ? static_cast<int> (std::min (wanted, static_cast<float> (maxDelay))) : 0;
    const int length = static_cast<int> (buffer.size());

    for (int i = 0; i < numSamples; ++i)
    {
        buffer[static_cast<size_t> (writeIndex)] = samples[i];
        int r = writeIndex - delay;

        if (r < 0)
            r += length;

        samples[i] = buffer[static_cast<size_t> (r)];

        if (++writeIndex == length)
            writeIndex = 0;
    }
}
