#include "engine/OB_Filters.h"

#include "engine/CDSPFlush.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

double clampCutoff (double hz) noexcept
{
    return ! (hz >= 20.0) ? 20.0 : std::min (hz, 20000.0); // NaN -> 20 Hz
}
} // namespace

OB_Filters::OB_Filters (juce::AudioProcessorValueTreeState& parameterTree, float rate)
    : FilterBase (parameterTree, rate)
{
}

OB_Filters::~OB_Filters() = default;

void OB_Filters::setCutoff (float hz)
{
    cutoffTarget = (static_cast<double> (hz) - cutoffMinimum) / cutoffSpan;
}

void OB_Filters::setResonance (float newResonance) { resonance = newResonance; }

void OB_Filters::setMode (int mode)
{
    if (mode == 2)
    {
        bandPass = true;
        return;
    }

    highPassWeight = static_cast<float> (mode);
    lowPassWeight = 1.0f - static_cast<float> (mode);
    bandPass = false;
}

void OB_Filters::process (int numSamples)
{
    if (input == nullptr || output == nullptr || numSamples <= 0)
        return;

    const double target = std::isfinite (cutoffTarget) ? cutoffTarget : 1.0;
    const double tracking = static_cast<double> (keyTrack());
    const double res = static_cast<double> (std::clamp (resonance, 0.0f, 1.0f));
    const double rate = sampleRate > 0.0f ? static_cast<double> (sampleRate) : 44100.0;
    // the prewarp stays below a quarter turn at any rate
    const double maxCutoff = std::min (20000.0, 0.98 * rate);
    const double prewarp = pi / (2.0 * rate);

    double s = smoothedCutoff, z1 = s1, z2 = s2;
    float previous = previousInput;

    for (int i = 0; i < numSamples; ++i)
    {
        s = static_cast<double> (0.01f) * target + static_cast<double> (0.99f) * s;
        const double sc = std::clamp (s, 0.0, 1.0);

        double c = clampCutoff ((cutoffSpan * sc + cutoffMinimum) * tracking);
        const int cents = modulation != nullptr ? modulationCents (modulation[i]) : 0;
        c = std::min (clampCutoff (c * static_cast<double> (centsToRatio (cents))), maxCutoff);

        const double g = std::tan (prewarp * c);
        const double k = 1.0 / (res * (0.7 * sc + 0.3) * dampingSpan + dampingOffset) + g;
        const double h = 1.0 / (k * g + 1.0);

        const float x = input[i];
        const double xa = static_cast<double> ((x + previous) * 0.5f);
        previous = x;

        double hp = (xa - k * z1 - z2) * h;
        double bp = g * hp + z1;
        z1 = 2.0 * g * hp + z1;
        z2 = 2.0 * g * bp + z2;

        hp = (static_cast<double> (x) - k * z1 - z2) * h;
        bp = g * hp + z1;
        z1 = 2.0 * g * hp + z1;
        const double lp = g * bp + z2;
        z2 = 2.0 * g * bp + z2;

        output[i] = bandPass ? static_cast<float> (bp)
                             : static_cast<float> (static_cast<double> (highPassWeight) * hp + static_cast<double> (lowPassWeight) * lp);
    }

    smoothedCutoff = s;
    s1 = cdsp::flush (z1);
    s2 = cdsp::flush (z2);
    previousInput = cdsp::flush (previous);
}
