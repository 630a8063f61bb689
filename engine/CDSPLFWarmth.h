#pragma once

#include "engine/CDSPHiPass.h"
#include "engine/CDSPOnePoleFreq.h"

/** Low-frequency warmth: the 180 to 450 Hz band (high-pass, then one-pole low-pass) added to
    the dry signal, output = input + amount * band. Parameter (any index): amount / 2, 0 to 1. */
class CDSPLFWarmth : public CDSPBase
{
public:
    CDSPLFWarmth();
    ~CDSPLFWarmth() override;

    float setSampleRate (float newSampleRate) override;
    void setParameter (std::uint32_t index, float value) override;
    float getParameter (std::uint32_t index) const override;
    void process (const float* const* inputs, float* const* outputs, std::int32_t numSamples) override;
    void process (const double* const* inputs, double* const* outputs, std::int32_t numSamples) override;
    void reset() override;

    float getAmount() const noexcept { return amount; }

    /** The band's inner filters, for the owner to place. */
    CDSPHiPass& getHighPass() noexcept       { return highPass; }
    CDSPOnePoleFreq& getLowPass() noexcept   { return lowPass; }
    const CDSPHiPass& getHighPass() const noexcept     { return highPass; }
    const CDSPOnePoleFreq& getLowPass() const noexcept { return lowPass; }

private:
    static constexpr std::int32_t chunkSize = 64;

    float amount = 0.0f;
    float workLeft[chunkSize] = {};
    float workRight[chunkSize] = {};
    CDSPOnePoleFreq lowPass;
    CDSPHiPass highPass;
};
