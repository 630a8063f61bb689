#pragma once

#include "core/ForkSafeAllocator.h"
#include <vector>

/** One channel of the reverb: eight modulated delay lines fed back through an
    8 x 8 Hadamard matrix, line 0 damped by a high-pass and a low-pass and
    heard alone. Buffers are allocated by prepare (never while processing). */
class ReverbNetwork
{
public:
    static constexpr int numLines = 8;

    /** The longest delay a line is read at: the longest base delay at the largest size
        (0.031 s x 10), the channel spread and the deepest modulation. */
    static constexpr float longestReadSeconds = 0.3125f;

    /** Allocates every line for up to one second at this rate, then clears. */
    void prepare (float sampleRate);

    /** Silence in every line, taps and filter states; the cached corners stay. */
    void clear() noexcept;

    /** Silence in what the lines can still read, taps and filter states; the write
        position stays, so the lines read where they would have. */
    void silence() noexcept;

    /** Moves the write position on as process would. */
    void skip (int numSamples) noexcept;

    /** In place. gain and modulation (seconds) hold one value per sample; size
        0..1, damping -1..1, offset in seconds (the channel's fixed spread). */
    void process (float* samples, int numSamples, const float* gain, const float* modulation,
                  float size, float damping, float offset) noexcept;

    /** On (the default), the eight lines run side by side in vectors; off, one
        after the other. The output is the same. */
    void setLinesTogether (bool together) noexcept { linesTogether = together; }

    int getMaxDelay() const noexcept      { return maxDelay; }
    float getHighPassCorner() const noexcept { return highPassCorner; }
    float getLowPassCorner() const noexcept  { return lowPassCorner; }

private:
    void updateDamping (float damping) noexcept;
    void processLinesTogether (float* samples, int numSamples, const float* gain, const float* modulation,
                               const float* baseSamples, float offset) noexcept;

    corvane::ForkSafeVector<float> lines[numLines];
    int length = 0;     // maxDelay + 2, the same for every line
    int maxDelay = 0;
    int writeIndex = 0; // the lines advance together
    float sampleRate = 0.0f;
    float twoPiOverRate = 0.0f;
    float sizeFactor = 1.0f;
    float taps[numLines] {};
    bool linesTogether = true;

    float highPassState = 0.0f, highPassCoefficient = 0.0f, highPassCorner = -1.0f;
    float lowPassState = 0.0f, lowPassCoefficient = 0.0f, lowPassCorner = -1.0f;
};
