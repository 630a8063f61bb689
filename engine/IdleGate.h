#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** When a stage of the instrument may stop while nothing sounds through it.

    The owner reports after each processed run whether its input and its output
    stayed below the threshold (-120 dBFS); once they have for the hold time, the
    gate is stopped. A stopped stage outputs exact zeros and only moves its
    modulation on (its "skip"); the owner restarts it, from cleared state, when
    something reaches it again. What is dropped lies below the threshold. */
class IdleGate
{
public:
    /** -120 dBFS. */
    static constexpr float threshold = 1.0e-6f;

    void setHoldSamples (int samples) noexcept { holdSamples = juce::jmax (1, samples); }

    /** After a run of numSamples: true when input and output stayed below the
        threshold. Stops the gate once that has lasted the hold time. */
    void update (bool quiet, int numSamples) noexcept
    {
        quietSamples = quiet ? juce::jmin (quietSamples + (std::int64_t) juce::jmax (0, numSamples), (std::int64_t) holdSamples) : 0;

        if (quietSamples >= holdSamples)
            stopped = true;
    }

    bool isStopped() const noexcept { return stopped; }

    void restart() noexcept
    {
        stopped = false;
        quietSamples = 0;
    }

    /** The largest magnitude in data[0 .. n). */
    static float peak (const float* data, int n) noexcept
    {
        if (n <= 0)
            return 0.0f;

        const auto range = juce::FloatVectorOperations::findMinAndMax (data, n);
        return juce::jmax (-range.getStart(), range.getEnd());
    }

    /** The largest magnitude in the first two channels of [start, start + n). */
    static float peak (const juce::AudioBuffer<float>& buffer, int start, int n) noexcept
    {
        float p = 0.0f;

        for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
            p = juce::jmax (p, peak (buffer.getReadPointer (c, start), n));

        return p;
    }

private:
    int holdSamples = 1;
    std::int64_t quietSamples = 0;
    bool stopped = false;
};
