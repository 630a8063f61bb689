#pragma once

#include "engine/CDSPLFO.h"

/** Smoothed chaotic noise between the bounds, without a library random generator: the smoothed
    state times a steadily growing counter, folded back into [-1, 1], then a one-pole low-pass
    whose cut-off is the LFO frequency (200 Hz after construction). A new source outputs 0
    (both bounds 0) until its owner sets the bounds. Each getNextValue call is one step. */
class CDSPLFONoise : public CDSPLFO
{
public:
    CDSPLFONoise();
    ~CDSPLFONoise() override;

    /** Recomputes the smoothing coefficient and restarts the smoothing from 0. */
    float setSampleRate (float newSampleRate) override;
    /** Adds one step per sample to both channels. */
    void process (const float* const* inputs, float* const* outputs, std::int32_t numSamples) override;
    void process (const double* const* inputs, double* const* outputs, std::int32_t numSamples) override;
    /** Clears the smoothed output; the chaos sequence goes on. */
    void reset() override;

    /** The smoothing cut-off; negative or NaN values give 0 Hz. Keeps the running state. */
    void setFrequency (float hz) override;
    /** One step whatever numSamples is; the counter advances by numSamples. */
    float getNextValue (std::int32_t numSamples) override;

    void setOutputRange (float newMinimum, float newMaximum) { setRange (newMinimum, newMaximum); }

private:
    float step (std::int32_t advance) noexcept;
    void updateCoefficients() noexcept;

    float counter = 1.0f;
    float chaos = 1.0f;
    float a = 0.0f;
    float oneMinusA = 1.0f;
    float y = 0.0f;
};
