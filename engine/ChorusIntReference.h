#pragma once

#include "engine/ChorusIntIndex.h"

/** The chorus engine the effect unit uses: Hermite-interpolated taps with the mode's routing.
    Mode 1 uses taps A and B with a weighted cross path; mode 3 sums both taps of a channel
    pair per side; mode 4 smooths the tap delays; every other mode plays as mode 2. */
class ChorusIntReference : public ChorusIntIndex
{
public:
    ChorusIntReference();
    ~ChorusIntReference() override;

    std::int32_t process (const float* input, float* output, std::int32_t units) override;

    /** Moves the gains, the tap sweep and the ring position on as process would, without
        sound. Returns whether the wet path is engaged. */
    std::int32_t skip (std::int32_t units) noexcept;

protected:
    void processChunk (const float* input, float* output, std::int32_t units) override;

private:
    static constexpr std::int32_t turnCheckFrames = 128;
    std::int32_t turnCountdown = turnCheckFrames;

    /** Every turnCheckFrames frames: a tap pair past the deepest delay turns back. */
    template <int routing>
    void turnTaps() noexcept;

    template <int routing, bool smoothed>
    void renderTaps (std::uint16_t start, std::int32_t frames) noexcept;

    template <int routing, bool smoothed>
    void skipTaps (std::int32_t frames) noexcept;

    void skipChunked (std::int32_t units) noexcept;
    void landOnTargets() noexcept;
};
