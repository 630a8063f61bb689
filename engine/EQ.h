#pragma once

#include "core/AudioProcessorBase.h"
#include "core/RampedQueueableParameter.h"

#include <cstdint>

/** The three-band equaliser at the end of each layer's render.

    One-pole splits in three phase-rotating sets, two alternating sets and a
    final set separate low, mid and high; each band's gain carries a soft
    saturation whose share grows with the boost or cut. Silence is replaced by
    a tiny guard signal so the filters never hold denormals, and a
    floating-point dither is added to every output sample. All filter
    arithmetic is double precision. */
class EQ : public corvane::AudioProcessorBase
{
public:
    EQ (juce::AudioProcessorValueTreeState& parameterTree, float sampleRate, int layer);
    ~EQ() override;

    /** Audio thread: channels 0 and 1 in place over [startSample, startSample + numSamples).
        A call that continues a sub-block (startsStep false) leaves the parameter
        glides where they are. */
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool startsStep = true);

    /** What process would do to the parameters and the filter sets' rotation, without
        sound (while the layer is stopped: its output is exact silence). */
    void skip (int numSamples, bool startsStep = true);

    /** Every filter state back to 0; the noise seeds run on. */
    void silence() noexcept;

    int getLayer() const noexcept { return layer; }
    float getLowGain() const noexcept  { return lowGain; }
    float getMidGain() const noexcept  { return midGain; }
    float getHighGain() const noexcept { return highGain; }

    /** Channel noise seeds (guard signal and dither). */
    std::uint32_t getNoiseSeed (int channel) const noexcept { return channels[channel & 1].seed; }
    /** For reproducible renders: a seed of 0 would stay 0, so it is replaced by 1. */
    void setNoiseSeed (int channel, std::uint32_t seed) noexcept { channels[channel & 1].seed = seed != 0 ? seed : 1u; }

    /** On (the default), a stereo block runs both channels side by side in one vector;
        off, one after the other. The output is the same. */
    void setChannelsTogether (bool together) noexcept { channelsTogether = together; }

    /** On (the default), the side-by-side run works out the band gains and the dither of two
        samples at a time where the processor runs AVX2; off, one at a time. The output is
        the same. */
    void setWideLanes (bool wide) noexcept { wideLanes = wide; }

private:
    struct ChannelState
    {
        double previous = 0.0;
        double t1 = 0.0, t2 = 0.0, t3 = 0.0, correction = 0.0;
        double h1 = 0.0, h2 = 0.0, h3 = 0.0;
        double l1 = 0.0, l2 = 0.0, l3 = 0.0;
        double ha = 0.0, hb = 0.0, la = 0.0, lb = 0.0;
        double hf = 0.0, lf = 0.0;
        std::uint32_t seed = 0;
    };

    const int layer;

    corvane::RampedQueueableParameter lowGainParameter, midGainParameter, highGainParameter;
    corvane::RampedQueueableParameter lowCrossoverParameter, highCrossoverParameter;

    float lowGain = 0.5f, midGain = 0.5f, highGain = 0.5f;
    float lowCrossover = 0.4f, highCrossover = 0.4f;

    void processStereoTogether (float* left, float* right, int numSamples, bool engaged, double a, double b,
                                double intensity, float lowGainDb, float midGainDb, float highGainDb) noexcept;

    static constexpr int pieceLength = 64;

    /** processStereoTogether's band gains and dither from sample from on, two samples at a
        time: parts[band][i] the mid, high and low parts of sample i (parts[0] its input when
        not engaged), noise its dither noise, bands the mid, high and low bands' density and
        amount. Stops before a pair whose dither needs the careful path; returns how many
        samples it did. Only where CpuFeatures::avx2(). */
    static int shapePairsAvx2 (const double (*parts)[pieceLength][2], const double (*noise)[2], int from, int numSamples,
                               bool engaged, const double (&bands)[3][2], float* left, float* right) noexcept;

    ChannelState channels[2];
    bool channelsTogether = true;
    bool wideLanes = true;
    bool flip = false;
    std::int32_t counter = 0;

    JUCE_DECLARE_NON_COPYABLE (EQ)
};
