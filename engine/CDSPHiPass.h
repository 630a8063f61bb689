#pragma once

#include "engine/CDSPBase.h"

/** Stereo one-pole high-pass (the recurrence of CDSPHiPassMono per channel), 60 Hz after
    construction. Parameter (any index): the frequency in Hz. */
class CDSPHiPass : public CDSPBase
{
public:
    CDSPHiPass();
    ~CDSPHiPass() override;

    /** Keeps the frequency in Hz at the new rate and clears the states. */
    float setSampleRate (float newSampleRate) override;
    void setParameter (std::uint32_t index, float value) override;
    float getParameter (std::uint32_t index) const override;
    void process (const float* const* inputs, float* const* outputs, std::int32_t numSamples) override;
    void process (const double* const* inputs, double* const* outputs, std::int32_t numSamples) override;
    void reset() override;

    /** A new frequency recomputes the coefficient and clears the states. Negative or NaN
        frequencies give 0 Hz. */
    void setFrequency (float hz);
    float getFrequency() const noexcept { return frequency; }
    float getCoefficient() const noexcept { return coefficient; }

private:
    template <typename Sample>
    void processChannel (const Sample* input, Sample* output, std::int32_t numSamples, double& x1, double& y1) noexcept;

    double x1Left = 0.0, y1Left = 0.0, x1Right = 0.0, y1Right = 0.0;
    float frequency = 60.0f;
    float coefficient = 0.0f;
};
