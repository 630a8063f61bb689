#pragma once

#include "core/ForkSafeAllocator.h"
#include <cstdint>
#include <vector>

/** A plain delay of a fixed whole number of samples (the width effect's). */
class DornSampleDelay
{
public:
    explicit DornSampleDelay (std::uint32_t lengthInSamples, float unused = 0.0f);

    /** output[i] = the input lengthInSamples samples earlier; in place allowed. */
    void process (const float* input, float* output, int numSamples) noexcept;

    /** Silence in the line, both indices back to the start. */
    void clear() noexcept;

    std::uint32_t getLength() const noexcept { return length; }

private:
    std::uint32_t length;
    corvane::ForkSafeVector<float> buffer;
    std::uint32_t readIndex = 0;
    std::uint32_t writeIndex = 0;
};
