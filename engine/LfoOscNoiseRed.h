#pragma once

#include "engine/LfoOscInterface.h"

namespace corvane::tav::dsp
{
/** Red noise: white noise drawn once every 256 samples and passed through two
    identical one-pole low-passes at the LFO frequency (at most 7/16 of that
    control rate), scaled so the output stays near unit level at any rate.
    Independent of the phase; starts at 0 after a reset. */
class LfoOscNoiseRed final : public LfoOscInterface
{
public:
    static constexpr std::int32_t samplesPerTick = 256;

    LfoOscNoiseRed();

    void setSampleRate (float hz) override;
    void setPeriod (float seconds) override;
    void advance (std::int32_t samples) override;
    float getValue() const override { return stage2; }
    void reset() override;

    float getCoefficient() const noexcept { return coefficient; }
    float getScale() const noexcept       { return scale; }

private:
    void updateFilter() noexcept;

    std::int32_t seed = 1;
    float scale = 0.0f;
    float stage1 = 0.0f, stage2 = 0.0f;
    float coefficient = 0.0f;
    std::int32_t tickCounter = 0;
};
} // namespace corvane::tav::dsp
