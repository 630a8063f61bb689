#pragma once

#include "engine/Chorus.h"

/** Chorus delay modulation in 16.16 fixed-point frames: two pairs of taps (A/B and C/D) whose
    delays move as triangle waves in opposite directions between minDelay and maxDelay, the
    second pair 1.21 times faster than the first. */
class ChorusIntIndex : public Chorus
{
public:
    ChorusIntIndex();
    ~ChorusIntIndex() override;

    void setSampleRate (float newSampleRate) override;
    /** Swing in milliseconds either side of the base delay. */
    void setDepth (float milliseconds) override;
    /** One triangle cycle of taps A and B per 1 / hz seconds. */
    void setRate (float hz) override;

    std::uint32_t getBaseDelay() const noexcept { return baseDelay; }
    std::uint32_t getMaxDelay() const noexcept  { return maxDelay; }
    std::uint32_t getMinDelay() const noexcept  { return minDelay; }
    std::uint32_t getDelay (int tap) const noexcept { return (&delayA)[tap]; }
    std::int32_t getStep (int tap) const noexcept   { return (&stepA)[tap]; }

protected:
    void updateBaseDelay() override;
    /** Starts the smoothed (mode 4) delays at the base delay, so the first use does not
        sweep in from zero. */
    void seedSmoothers() noexcept;

    std::uint32_t baseDelay = 0, maxDelay = 0, minDelay = 0;
    std::uint32_t delayA = 0, delayB = 0, delayC = 0, delayD = 0;
    std::int32_t stepA = 0, stepB = 0, stepC = 0, stepD = 0;
};
