#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** What a placeholder effect unit was handed: how often, how many samples, the
    sum of every input sample and how often it was reset. Lets the routing be
    checked while the units pass their input through unchanged. */
struct EffectTrace
{
    int calls = 0;
    int samples = 0;
    double inputSum = 0.0;
    int resets = 0;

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
