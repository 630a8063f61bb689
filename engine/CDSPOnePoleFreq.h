#pragma once

#include "engine/CDSPBase.h"

/** One-pole low-pass, y = (1 - a) x + a y[n-1] with a = exp (-2 pi f / fs), unity gain at DC.
    Stereo through process, mono (on the left state) through tick and processMono.
    Until a frequency or a new sample rate is applied it outputs 0 (a = 1, b = 0). */
class CDSPOnePoleFreq : public CDSPBase
{
public:
    CDSPOnePoleFreq() = default;
    ~CDSPOnePoleFreq() override;

    /** Recomputes the coefficients from the held frequency and clears the states. */
    float setSampleRate (float newSampleRate) override;
    void setParameter (std::uint32_t index, float value) override;
    float getParameter (std::uint32_t index) const override;
    void process (const float* const* inputs, float* const* outputs, std::int32_t numSamples) override;
    /** Arithmetic in float, results widened. */
    void process (const double* const* inputs, double* const* outputs, std::int32_t numSamples) override;
    void reset() override;

    virtual void tick (double x);
    virtual float tick (float x);
    virtual void tick (const double* x);
    virtual float tick (const float* x);
    virtual void processMono (const double* input, double* output, std::int32_t numSamples);
    virtual void processMono (const float* input, float* output, std::int32_t numSamples);

    /** Keeps the states. Negative or NaN frequencies give 0 Hz (a silent filter). */
    void setFrequency (float hz);
    float getFrequency() const noexcept { return frequency; }
    float getA() const noexcept { return a; }
    float getB() const noexcept { return b; }

private:
    float stateLeft = 0.0f;
    float stateRight = 0.0f;
    float a = 1.0f;
    float b = 0.0f;
    float frequency = 44100.0f;
};
