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
    double previous = static_cast<double> (previousInput);
    double lastCutoff = -1.0, lastGlide = -1.0, inverseDamping = 0.0;
    const float* const centsTable = centsTableCentre();
    const double hpWeight = static_cast<double> (highPassWeight);
    const double lpWeight = static_cast<double> (lowPassWeight);

    double g = 0.0, h = 0.0, k = 0.0;
    // While the coefficients hold, both passes of a sample run folded into one step:
    // state' = M state + bx x + bp x[-1], y = cy state + dx x + dp x[-1].
    bool folded = false;
    double m11 = 0.0, m12 = 0.0, m21 = 0.0, m22 = 0.0, bx1 = 0.0, bx2 = 0.0, bp1 = 0.0, bp2 = 0.0;
    double cy1 = 0.0, cy2 = 0.0, dx = 0.0, dp = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        s = static_cast<double> (0.01f) * target + static_cast<double> (0.99f) * s;
        const double sc = std::clamp (s, 0.0, 1.0);

        double c = clampCutoff ((cutoffSpan * sc + cutoffMinimum) * tracking);
        const int cents = modulation != nullptr ? modulationCents (modulation[i]) : 0;
        c = std::min (clampCutoff (c * static_cast<double> (centsTable[cents])), maxCutoff);

        const double x = static_cast<double> (input[i]);

        if (c != lastCutoff || sc != lastGlide)
        {
            if (sc != lastGlide)
            {
                lastGlide = sc;
                inverseDamping = 1.0 / (res * (0.7 * sc + 0.3) * dampingSpan + dampingOffset);
            }

            lastCutoff = c;
            folded = false;

            // g = tan = tn / td, k = 1 / damping + g, h = 1 / (k g + 1): one division for all
            double tn, td;
            prewarpTanParts (prewarp * c, tn, td);
            const double e = inverseDamping * tn * td + tn * tn + td * td;
            const double inv = 1.0 / (td * e);
            g = tn * e * inv;
            h = td * td * td * inv;
            k = inverseDamping + g;

            // the two passes as written: first on the mid-point, then on the sample
            const double xa = 0.5 * (x + previous);
            double hp = (xa - k * z1 - z2) * h;
            double bp = g * hp + z1;
            z1 = 2.0 * g * hp + z1;
            z2 = 2.0 * g * bp + z2;

            hp = (x - k * z1 - z2) * h;
            bp = g * hp + z1;
            z1 = 2.0 * g * hp + z1;
            const double lp = g * bp + z2;
            z2 = 2.0 * g * bp + z2;

            output[i] = static_cast<float> (bandPass ? bp : hpWeight * hp + lpWeight * lp);
            previous = x;
            continue;
        }

        if (! folded)
        {
            folded = true;
            // one pass: state' = P state + q u; its outputs as rows over (z1, z2) plus u
            const double gh = g * h;
            const double bz1 = 1.0 - gh * k; // band-pass from z1
            const double p11 = 2.0 * bz1 - 1.0, p12 = -2.0 * gh;
            const double p21 = 2.0 * g * bz1, p22 = 1.0 - 2.0 * g * gh;
            const double q1 = 2.0 * gh, q2 = 2.0 * g * gh;

            const double o1 = bandPass ? bz1 : hpWeight * (-h * k) + lpWeight * (g * bz1);
            const double o2 = bandPass ? -gh : hpWeight * (-h) + lpWeight * (1.0 - g * gh);
            const double ou = bandPass ? gh : hpWeight * h + lpWeight * (g * gh);

            const double pq1 = 0.5 * (p11 * q1 + p12 * q2), pq2 = 0.5 * (p21 * q1 + p22 * q2);
            m11 = p11 * p11 + p12 * p21;
            m12 = p11 * p12 + p12 * p22;
            m21 = p21 * p11 + p22 * p21;
            m22 = p21 * p12 + p22 * p22;
            bp1 = pq1;
            bp2 = pq2;
            bx1 = pq1 + q1;
            bx2 = pq2 + q2;
            cy1 = o1 * p11 + o2 * p21;
            cy2 = o1 * p12 + o2 * p22;
            dp = 0.5 * (o1 * q1 + o2 * q2);
            dx = dp + ou;
        }

        output[i] = static_cast<float> (cy1 * z1 + cy2 * z2 + dx * x + dp * previous);
        const double n1 = m11 * z1 + m12 * z2 + bx1 * x + bp1 * previous;
        z2 = m21 * z1 + m22 * z2 + bx2 * x + bp2 * previous;
        z1 = n1;
        previous = x;
    }

    smoothedCutoff = s;
    s1 = cdsp::flush (z1);
    s2 = cdsp::flush (z2);
    previousInput = static_cast<float> (previous);
}
