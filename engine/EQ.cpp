#include "engine/EQ.h"

#include "core/LayerParameterIDs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr double halfPi = 1.57079633;

// A seed of 2^32 - r, r in [1, 2^31 - 1], drawn from this instance's address,
// so instances on parallel threads share no generator.
std::uint32_t makeSeed (const void* owner, int channel) noexcept
{
    auto z = (std::uint64_t) reinterpret_cast<std::uintptr_t> (owner) + 0x9e3779b97f4a7c15ull * (std::uint64_t) (channel + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    const auto r = (std::uint32_t) (z % 2147483647u) + 1u;
    return 0u - r;
}

// 2^(e + 62), e being the exponent frexp gives for x (0 for zero), read from
// the float's bits on the common path.
double ditherScale (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    const auto field = (int) ((bits >> 23) & 0xffu);
    int exponent = 0;

    if (field != 0 && field != 0xff)
        exponent = field - 126;
    else
        std::frexp (x, &exponent);   // zero, denormal, infinity or NaN

    const auto doubleBits = (std::uint64_t) (exponent + 62 + 1023) << 52;
    double scale;
    std::memcpy (&scale, &doubleBits, sizeof scale);
    return scale;
}

// sin (r) and 1 - cos (r) on [0, pi / 2] by their series, within 5e-14 of the
// library functions and several times faster; 1 - cos keeps its precision
// near 0, where the subtraction would lose it.
double sineOnQuarter (double r) noexcept
{
    const double x = r * r;
    return r * (1.0 + x * (-1.0 / 6.0 + x * (1.0 / 120.0 + x * (-1.0 / 5040.0 + x * (1.0 / 362880.0
             + x * (-1.0 / 39916800.0 + x * (1.0 / 6227020800.0 + x * (-1.0 / 1307674368000.0
             + x * (1.0 / 355687428096000.0)))))))));
}

double oneMinusCosineOnQuarter (double r) noexcept
{
    const double x = r * r;
    return x * (0.5 + x * (-1.0 / 24.0 + x * (1.0 / 720.0 + x * (-1.0 / 40320.0 + x * (1.0 / 3628800.0
             + x * (-1.0 / 479001600.0 + x * (1.0 / 87178291200.0 + x * (-1.0 / 20922789888000.0
             + x * (1.0 / 6402373705728000.0)))))))));
}

struct Band
{
    double density, amount;

    explicit Band (float gainDecibels) noexcept
        : density (std::pow (10.0, (double) gainDecibels / 20.0) - 1.0), amount (std::abs (density)) {}

    // Gain with a saturation share of |density|: a sine-shaped curve on a boost, 1 - cos on a cut.
    double apply (double v) const noexcept
    {
        v *= density + 1.0;

        if (amount == 0.0)
            return v;

        double r = std::min (std::abs (v) * halfPi, halfPi);
        r = density > 0.0 ? sineOnQuarter (r) : oneMinusCosineOnQuarter (r);
        return v > 0.0 ? v * (1.0 - amount) + r * amount
                       : v * (1.0 - amount) - r * amount;
    }
};
} // namespace

EQ::EQ (juce::AudioProcessorValueTreeState& parameterTree, float rate, int layerIndex)
    : AudioProcessorBase (parameterTree, rate), layer (layerIndex)
{
    const auto* ids = layerParameterIDs[layer];

    initialiseParameter (lowGainParameter, [this] (float v) { lowGain = v; }, ids[LayerParam::EQLowGain]);
    initialiseParameter (midGainParameter, [this] (float v) { midGain = v; }, ids[LayerParam::EQMidGain]);
    initialiseParameter (highGainParameter, [this] (float v) { highGain = v; }, ids[LayerParam::EQHighGain]);
    initialiseParameter (lowCrossoverParameter, [this] (float v) { lowCrossover = v; }, ids[LayerParam::EQLowCrossover]);
    initialiseParameter (highCrossoverParameter, [this] (float v) { highCrossover = v; }, ids[LayerParam::EQHighCrossover]);

    for (int ch = 0; ch < 2; ++ch)
        channels[ch].seed = makeSeed (this, ch);
}

EQ::~EQ() = default;

void EQ::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool startsStep)
{
    if (startsStep)
        updateAllParameters (numSamples);

    startSample = std::max (0, startSample);
    numSamples = std::min (numSamples, buffer.getNumSamples() - startSample);
    const int numChannels = std::min (2, buffer.getNumChannels());

    if (numSamples <= 0 || numChannels <= 0)
        return;

    const double fs = sampleRate > 0.0f && std::isfinite (sampleRate) ? (double) sampleRate : 44100.0;
    const Band high (highGain), mid (midGain), low (lowGain);
    const bool engaged = ! (lowGain == 0.0f && midGain == 0.0f && highGain == 0.0f);
    const double hc = highCrossover, lc = lowCrossover;
    const double a = (hc * hc * 15.0 + 1.0) * 1000.0 / fs;
    const double b = (lc * lc * 1570.0 + 30.0) * 10.0 / fs;
    const double intensity = -high.density;

    float* data[2] = { buffer.getWritePointer (0, startSample),
                       buffer.getWritePointer (numChannels > 1 ? 1 : 0, startSample) };

    for (int i = 0; i < numSamples; ++i)
    {
        double x[2], p[2];

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& s = channels[ch];
            double in = data[ch][i];

            // A non-finite input would poison the filters for good: treat it as silence.
            if (! std::isfinite (in))
                in = 0.0;

            if (std::abs (in) < 1.18e-23)
                in = (double) s.seed * 1.18e-17;

            p[ch] = s.previous;
            s.previous = in;
            x[ch] = in;
        }

        flip = ! flip;
        if (++counter > 3 || counter < 1)
            counter = 1;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& s = channels[ch];
            double out = x[ch];

            if (engaged)
            {
                const double in = x[ch];
                const double f = p[ch] - in;
                double highPart, bass;

                switch (counter)
                {
                    case 1:
                        s.t1 += f; s.t3 -= f; s.correction = s.t1 * intensity;
                        s.h1 = (1.0 - a) * s.h1 + a * in; highPart = in - s.h1;
                        s.l1 = (1.0 - b) * s.l1 + b * in; bass = s.l1;
                        break;
                    case 2:
                        s.t2 += f; s.t1 -= f; s.correction = s.t2 * intensity;
                        s.h2 = (1.0 - a) * s.h2 + a * in; highPart = in - s.h2;
                        s.l2 = (1.0 - b) * s.l2 + b * in; bass = s.l2;
                        break;
                    default:
                        s.t3 += f; s.t2 -= f; s.correction = s.t3 * intensity;
                        s.h3 = (1.0 - a) * s.h3 + a * in; highPart = in - s.h3;
                        s.l3 = (1.0 - b) * s.l3 + b * in; bass = s.l3;
                        break;
                }

                s.t1 *= 0.5; s.t2 *= 0.5; s.t3 *= 0.5;
                highPart += s.correction;

                if (flip)
                {
                    s.ha = (1.0 - a) * s.ha + a * highPart; highPart -= s.ha;
                    s.la = (1.0 - b) * s.la + b * bass;     bass = s.la;
                }
                else
                {
                    s.hb = (1.0 - a) * s.hb + a * highPart; highPart -= s.hb;
                    s.lb = (1.0 - b) * s.lb + b * bass;     bass = s.lb;
                }

                s.hf = (1.0 - a) * s.hf + a * highPart; highPart -= s.hf;
                s.lf = (1.0 - b) * s.lf + b * bass;     bass = s.lf;

                const double midPart = in - bass - highPart;
                out = mid.apply (midPart) + high.apply (highPart) + low.apply (bass);
            }

            // Dither scaled to the output's float exponent.
            s.seed ^= s.seed << 13;
            s.seed ^= s.seed >> 17;
            s.seed ^= s.seed << 5;
            out += ditherScale ((float) out) * ((double) s.seed - 2147483647.0) * 5.5e-36;

            const auto result = (float) out;
            data[ch][i] = std::isfinite (result) ? result : 0.0f;
        }
    }
}
