#pragma once

#include "engine/FilterBase.h"

/** "Filter 2": a trapezoidal state-variable filter run twice per sample (the first pass on the
    mid-point of the previous and present input), with a resonance that grows with the cutoff.
    The cutoff glides per sample and follows the modulation per sample. */
class OB_Filters : public FilterBase
{
public:
    OB_Filters (juce::AudioProcessorValueTreeState& parameterTree, float sampleRate);
    ~OB_Filters() override;

    void process (int numSamples) override;

    /** How many filters processMany runs per vector: fastest picks eight where the processor
        runs AVX-512, four where it runs AVX, else two (SSE2, the x86-64 baseline); every
        choice gives the same bits. */
    enum class Lanes { fastest, one, two, four, eight };

    /** Runs each filter over numSamples exactly as its own process would, several at a time
        (each filter's recursion is serial, so one alone leaves the processor waiting). No
        filter's output may be another's input. Lanes::four only where the processor runs AVX,
        Lanes::eight only where it runs AVX-512. */
    static void processMany (OB_Filters* const* filters, int count, int numSamples, Lanes lanes = Lanes::fastest) noexcept;
    void setCutoff (float hz) override;
    void setResonance (float resonance) override;
    /** 0 low-pass, 1 high-pass, 2 band-pass; modes other than 2 weigh high-pass by the mode. */
    void setMode (int mode) override;
    void setMix (float) override {}
    void clearState() noexcept override { s1 = s2 = 0.0; previousInput = 0.0f; }

    double getSmoothedCutoff() const noexcept { return smoothedCutoff; }

    /** tan (x) for 0 <= x <= 0.49 pi, relative error below 1e-11 (3e-13 up to 20 kHz at 22.05 kHz):
        a [7/6] Pade approximant of the half angle, doubled. Branch-free, one division. */
    static double prewarpTan (double x) noexcept
    {
        double numerator, denominator;
        prewarpTanParts (x, numerator, denominator);
        return numerator / denominator;
    }

    /** prewarpTan as a fraction, for callers that fold the division into their own. */
    static void prewarpTanParts (double x, double& numerator, double& denominator) noexcept
    {
        const double y = 0.5 * x;
        const double y2 = y * y;
        const double p = y * (135135.0 + y2 * (-17325.0 + y2 * (378.0 - y2)));
        const double q = 135135.0 + y2 * (-62370.0 + y2 * (3150.0 - 28.0 * y2));
        numerator = 2.0 * p * q;
        denominator = q * q - p * p;
    }

private:
    /** What a call holds constant. */
    struct Block
    {
        double target, tracking, res, maxCutoff, prewarp, hpWeight, lpWeight;
        bool bandPass;
    };

    Block makeBlock() const noexcept;

    double cutoffTarget = 1.0;
    double smoothedCutoff = 0.0;
    float resonance = 0.0f;

    float highPassWeight = 0.0f;
    float lowPassWeight = 1.0f;
    bool bandPass = false;

    double s1 = 0.0, s2 = 0.0;
    float previousInput = 0.0f;

    const double dampingOffset = 0.45;
    const double dampingSpan = 21.55;
    const double cutoffMinimum = 20.0;
    const double cutoffSpan = 19980.0;
};
