#pragma once

#include "engine/CDSPBase.h"

/** Rational waveshaper y = m / ((m - 1) c + m) on the magnitude m = |x|, sign kept; fixes 0 and
    +-1 and raises the magnitudes between. Drive 0 is the identity. Parameter (any index): drive. */
class CDSPWaveshaper : public CDSPBase
{
public:
    CDSPWaveshaper() = default;
    ~CDSPWaveshaper() override;

    void setParameter (std::uint32_t index, float value) override;
    float getParameter (std::uint32_t index) const override;
    void process (const float* const* inputs, float* const* outputs, std::int32_t numSamples) override;
    void process (const double* const* inputs, double* const* outputs, std::int32_t numSamples) override;
    void reset() override;

    /** Drive 0 to 1 (held there: above about 1.35 the curve has a pole). */
    void setDrive (float newDrive);
    float getDrive() const noexcept { return drive; }

    /** The transfer of one sample. */
    template <typename Sample>
    Sample shape (Sample x) const noexcept
    {
        const Sample m = x < Sample (0) ? -x : x;
        const Sample y = m / ((m - Sample (1)) * static_cast<Sample> (c) + m);
        return x < Sample (0) ? -y : y;
    }

private:
    float c = -1.0f;
    float k = 0.5f;
    float drive = 0.0f;
};
