#pragma once

#include "core/ForkSafeAllocator.h"
#include <vector>

/** A whole-sample delay of up to one second ahead of a reverb network. */
class ReverbPredelay
{
public:
    /** Allocates one second at this rate, zeroed. */
    void prepare (float sampleRate);
    void clear() noexcept;
    /** Silence in the line; the write position stays. */
    void silence() noexcept;
    /** Moves the write position on as process would. */
    void skip (int numSamples) noexcept;

    /** In place; the delay is truncated to whole samples and held to 0..1 s. */
    void process (float* samples, int numSamples, float seconds) noexcept;

    int getMaxDelay() const noexcept { return maxDelay; }

private:
    corvane::ForkSafeVector<float> buffer;
    int writeIndex = 0;
    int maxDelay = 0;
    float sampleRate = 0.0f;
};
