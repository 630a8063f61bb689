#pragma once

namespace corvane::tav::dsp
{
/** Exponential rise of the LFO level from 0.001 (-60 dB) to 1 over the fade
    time, started again by restart(). A fade shorter than one sample means
    full level at once. */
class LfoFadeIn
{
public:
    void setSampleRate (float hz);
    /** Seconds; negative or not-a-number times mean no fade. */
    void setTime (float seconds);
    void restart() noexcept;

    /** One sample: the level grows towards 1. */
    void step() noexcept
    {
        if (level < 1.0)
        {
            level *= coefficient;
            if (level > 1.0)
                level = 1.0;
        }
    }

    double getLevel() const noexcept       { return level; }
    double getCoefficient() const noexcept { return coefficient; }
    float getTime() const noexcept         { return time; }

    static constexpr float start = 0.001f;

private:
    void updateCoefficient() noexcept;
    bool isShorterThanOneSample() const noexcept { return sampleRate * time < 1.0f; }

    float sampleRate = 44100.0f;
    float time = 0.0f;
    double level = 1.0;
    double coefficient = 1.0;
};
} // namespace corvane::tav::dsp
