#include "engine/TrwVCF.h"

#include "engine/CDSPFlush.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int mixGlideSamples = 64;
constexpr float bandLimit = 4.0f;
constexpr double pi = 3.141592653589793238462643383279502884;
} // namespace

TrwVCF::TrwVCF (juce::AudioProcessorValueTreeState& parameterTree, float rate)
    : FilterBase (parameterTree, rate)
{
}

TrwVCF::~TrwVCF() = default;

void TrwVCF::setSampleRate (float newSampleRate)
{
    FilterBase::setSampleRate (newSampleRate);
}

void TrwVCF::setCutoff (float hz) { cutoff = hz; }
void TrwVCF::setResonance (float newResonance) { resonance = newResonance; }
void TrwVCF::setMode (int newMode) { mode = static_cast<float> (newMode); }

void TrwVCF::setMix (float mix)
{
    dryTarget = mix * mix;
    lowTarget = 1.0f - dryTarget;
    dryStep = (dryTarget - dryWeight) / static_cast<float> (mixGlideSamples);
    lowStep = (lowTarget - lowWeight) / static_cast<float> (mixGlideSamples);
    mixStepsLeft = mixGlideSamples;
}

float TrwVCF::nextNoise() noexcept
{
    noiseState = noiseState * 1234567u + 890123u;
    // random sign, magnitude 2^-67..2^-66
    const std::uint32_t bits = (noiseState & 0x9E7F0000u) | 0x1E000000u;
    float noise;
    std::memcpy (&noise, &bits, sizeof noise);
    return noise;
}

void TrwVCF::process (int numSamples)
{
    if (input == nullptr || output == nullptr || numSamples <= 0)
        return;

    // Coefficients once per sub-block, from its first modulation value; a piece
    // that continues a grid step keeps the step's.
    if (! continuesStep)
    {
        float c = cutoff * keyTrack();
        c = ! (c >= 20.0f) ? 20.0f : std::min (c, 20000.0f); // NaN -> 20 Hz
        c *= centsToRatio (modulation != nullptr ? modulationCents (modulation[0]) : 0);
        c = ! (c >= 20.0f) ? 20.0f : std::min (c, 19000.0f);
        effectiveCutoff = c;

        const double rate = sampleRate > 0.0f ? static_cast<double> (sampleRate) : 44100.0;
        const double w = std::min (static_cast<double> (c) / (2.0 * rate), 0.25);
        frequencyCoefficient = std::clamp (static_cast<float> (2.0 * std::sin (pi * w)), 0.0f, 1.0f);
        const float r = std::clamp (resonance, 0.0f, 1.0f);
        const float fc = frequencyCoefficient;
        dampingCoefficient = std::min ({ 2.0f, 2.0f / fc - 0.5f * fc, 2.0f * (1.0f - std::pow (r, 0.25f)) });
    }

    const float f = frequencyCoefficient;
    const float q = dampingCoefficient;

    const int m = static_cast<int> (mode);
    if (m < 0 || m > 3 || mode != static_cast<float> (m))
        return;

    float lo = low, bp = band, hp = high;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = input[i];
        float y = 0.0f;

        if (m == 3 && mixStepsLeft > 0)
        {
            if (--mixStepsLeft == 0)
            {
                dryWeight = dryTarget;
                lowWeight = lowTarget;
            }
            else
            {
                dryWeight += dryStep;
                lowWeight += lowStep;
            }
        }

        for (int pass = 0; pass < 2; ++pass)
        {
            lo = lo + f * bp + nextNoise();
            hp = x - q * bp - lo;
            bp = bp + f * hp - 0.05f * bp * bp * bp;
            // Full-scale input at a steady setting keeps the band below 3; a cutoff jump can throw
            // it past 6, where the cubic term overshoots and the state runs away. Hold it at 4.
            bp = std::clamp (bp, -bandLimit, bandLimit);

            switch (m)
            {
                case 0:  y += 0.5f * lo; break;
                case 1:  y += 0.5f * hp; break;
                case 2:  y += 0.5f * bp; break;
                default: y += 0.5f * (lowWeight * lo + dryWeight * x); break;
            }
        }

        output[i] = y;
    }

    low = cdsp::flush (lo);
    band = cdsp::flush (bp);
    high = cdsp::flush (hp);
}
