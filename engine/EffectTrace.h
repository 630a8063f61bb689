#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** What an effect unit was handed to process: how often, how many samples, the
    sum of every input sample and how often it was reset. A test seam: a unit
    records only while a test has given it one (setTrace), so the shipping
    path never sums its input. */
struct EffectTrace
{
    std::int64_t calls = 0;
    std::int64_t samples = 0;
    double inputSum = 0.0;
    std::int64_t resets = 0;

    void record (const float* const* channels, int numChannels, int startSample, int numSamples) noexcept
    {
        ++calls;
        samples += numSamples;

        for (int c = 0; c < numChannels; ++c)
            if (channels[c] != nullptr)
                for (int i = 0; i < numSamples; ++i)
                    inputSum += channels[c][startSample + i];
    }

    void record (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
    {
        record (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), startSample, numSamples);
    }
};
