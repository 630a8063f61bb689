#include "engine/OB_Filters.h"

#include "engine/CDSPFlush.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define LYRN_OBFILTERS_SSE2 1
 #include <emmintrin.h>
#endif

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

OB_Filters::Block OB_Filters::makeBlock() const noexcept
{
    Block b;
    b.target = std::isfinite (cutoffTarget) ? cutoffTarget : 1.0;
    b.tracking = static_cast<double> (keyTrack());
    b.res = static_cast<double> (std::clamp (resonance, 0.0f, 1.0f));
    const double rate = sampleRate > 0.0f ? static_cast<double> (sampleRate) : 44100.0;
    // the prewarp stays below a quarter turn at any rate
    b.maxCutoff = std::min (20000.0, 0.98 * rate);
    b.prewarp = pi / (2.0 * rate);
    b.hpWeight = static_cast<double> (highPassWeight);
    b.lpWeight = static_cast<double> (lowPassWeight);
    b.bandPass = bandPass;
    return b;
}

void OB_Filters::process (int numSamples)
{
    if (input == nullptr || output == nullptr || numSamples <= 0)
        return;

    const auto block = makeBlock();
    const double target = block.target;
    const double tracking = block.tracking;
    const double res = block.res;
    const double maxCutoff = block.maxCutoff;
    const double prewarp = block.prewarp;

    double s = smoothedCutoff, z1 = s1, z2 = s2;
    double previous = static_cast<double> (previousInput);
    double lastCutoff = -1.0, lastGlide = -1.0, inverseDamping = 0.0;
    const float* const centsTable = centsTableCentre();
    const double hpWeight = block.hpWeight;
    const double lpWeight = block.lpWeight;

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

//==============================================================================
// Several filters at once, one per vector lane. Each lane does exactly the scalar arithmetic
// of process (same operations in the same order, no fused multiply-add) and takes the same
// branch: where lanes disagree, both sides run and each lane keeps its own, so the results
// are the same to the bit.

struct OB_Filters::Lane
{
    const float* in;
    float* out;
    const float* mod;
    OB_Filters* filter; // null for a padding lane
    Block block;
    double s, z1, z2, previous;
};

#if LYRN_OBFILTERS_SSE2
namespace
{
inline __m128d select (__m128d mask, __m128d a, __m128d b) noexcept // mask ? a : b
{
    return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b));
}

// clampCutoff: NaN -> 20, else min (hz, 20000) as std::min takes it
inline __m128d clampCutoffLanes (__m128d hz) noexcept
{
    const __m128d low = _mm_set1_pd (20.0);
    return select (_mm_cmpge_pd (hz, low), _mm_min_pd (_mm_set1_pd (20000.0), hz), low);
}
} // namespace

template <int numVectors>
void OB_Filters::runLanes (Lane* lanes, int numSamples) noexcept
{
    constexpr int V = numVectors;
    constexpr int maxSamples = 64;
    const __m128d one = _mm_set1_pd (1.0), zero = _mm_setzero_pd(), half = _mm_set1_pd (0.5), two = _mm_set1_pd (2.0);
    const __m128d glideNew = _mm_set1_pd (static_cast<double> (0.01f)), glideOld = _mm_set1_pd (static_cast<double> (0.99f));
    const __m128d allLanes = _mm_castsi128_pd (_mm_set1_epi32 (-1));

    const double dampingOffset = lanes[0].filter != nullptr ? lanes[0].filter->dampingOffset : 0.45;
    const double dampingSpan = lanes[0].filter != nullptr ? lanes[0].filter->dampingSpan : 21.55;
    const double cutoffMinimum = lanes[0].filter != nullptr ? lanes[0].filter->cutoffMinimum : 20.0;
    const double cutoffSpan = lanes[0].filter != nullptr ? lanes[0].filter->cutoffSpan : 19980.0;

    auto pair = [] (double a, double b) noexcept { return _mm_setr_pd (a, b); };

    __m128d target[V], tracking[V], res[V], maxCutoff[V], prewarp[V], hpWeight[V], lpWeight[V], bandMask[V];
    __m128d s[V], z1[V], z2[V], previous[V];
    __m128d lastCutoff[V], lastGlide[V], inverseDamping[V], g[V], h[V], k[V], folded[V];
    __m128d m11[V], m12[V], m21[V], m22[V], bx1[V], bx2[V], bp1[V], bp2[V], cy1[V], cy2[V], dx[V], dp[V];
    __m128d ratio[V][maxSamples], input[V][maxSamples], result[V][maxSamples];

    const float* centsTable = centsTableCentre();
    const __m128d span = _mm_set1_pd (cutoffSpan), minimum = _mm_set1_pd (cutoffMinimum);
    const __m128d dampSpan = _mm_set1_pd (dampingSpan), dampOffset = _mm_set1_pd (dampingOffset);

    // A glide that has settled (its next step gives the same bits) holds for the whole call:
    // its cutoff then follows the modulation alone, worked out here ahead of the recursion.
    bool glideHeld[V];
    __m128d scHeld[V];

    for (int v = 0; v < V; ++v)
    {
        const Lane& a = lanes[2 * v];
        const Lane& b = lanes[2 * v + 1];
        target[v] = pair (a.block.target, b.block.target);
        tracking[v] = pair (a.block.tracking, b.block.tracking);
        res[v] = pair (a.block.res, b.block.res);
        maxCutoff[v] = pair (a.block.maxCutoff, b.block.maxCutoff);
        prewarp[v] = pair (a.block.prewarp, b.block.prewarp);
        hpWeight[v] = pair (a.block.hpWeight, b.block.hpWeight);
        lpWeight[v] = pair (a.block.lpWeight, b.block.lpWeight);
        bandMask[v] = _mm_castsi128_pd (_mm_setr_epi32 (a.block.bandPass ? -1 : 0, a.block.bandPass ? -1 : 0,
                                                        b.block.bandPass ? -1 : 0, b.block.bandPass ? -1 : 0));
        s[v] = pair (a.s, b.s);
        z1[v] = pair (a.z1, b.z1);
        z2[v] = pair (a.z2, b.z2);
        previous[v] = pair (a.previous, b.previous);
        lastCutoff[v] = lastGlide[v] = _mm_set1_pd (-1.0);
        inverseDamping[v] = g[v] = h[v] = k[v] = folded[v] = zero;
        m11[v] = m12[v] = m21[v] = m22[v] = bx1[v] = bx2[v] = bp1[v] = bp2[v] = cy1[v] = cy2[v] = dx[v] = dp[v] = zero;

        const bool sharedModulation = a.mod == b.mod; // the two channels of one voice

        for (int i = 0; i < numSamples; ++i)
        {
            const auto centsOf = [&] (const Lane& l) { return l.mod != nullptr ? modulationCents (l.mod[i]) : 0; };
            const double ratioA = static_cast<double> (centsTable[centsOf (a)]);
            ratio[v][i] = pair (ratioA, sharedModulation ? ratioA : static_cast<double> (centsTable[centsOf (b)]));
            input[v][i] = pair (static_cast<double> (a.in[i]), static_cast<double> (b.in[i]));
        }

        const __m128d next = _mm_add_pd (_mm_mul_pd (glideNew, target[v]), _mm_mul_pd (glideOld, s[v]));
        glideHeld[v] = _mm_movemask_epi8 (_mm_cmpeq_epi8 (_mm_castpd_si128 (next), _mm_castpd_si128 (s[v]))) == 0xffff;
        scHeld[v] = _mm_min_pd (one, _mm_max_pd (zero, s[v]));

        if (glideHeld[v]) // ratio becomes the cutoff itself
        {
            const __m128d hz = clampCutoffLanes (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (span, scHeld[v]), minimum), tracking[v]));

            for (int i = 0; i < numSamples; ++i)
                ratio[v][i] = _mm_min_pd (maxCutoff[v], clampCutoffLanes (_mm_mul_pd (hz, ratio[v][i])));
        }
    }

    // Where every vector's glide holds (and is a number), a stretch in which all lanes'
    // cutoffs hold and their folded steps are ready runs in a loop of its own: the same step
    // as below, without the per-sample checks.
    bool stretches = true;

    for (int v = 0; v < V; ++v)
        stretches = stretches && glideHeld[v] && _mm_movemask_pd (_mm_cmpneq_pd (scHeld[v], scHeld[v])) == 0;

    for (int i = 0; i < numSamples; ++i)
    {
        if (stretches && i > 0)
        {
            bool ready = true;

            for (int v = 0; v < V; ++v)
                ready = ready && _mm_movemask_pd (folded[v]) == 3;

            auto holds = [&] (int j)
            {
                int changed = 0;

                for (int v = 0; v < V; ++v)
                    changed |= _mm_movemask_pd (_mm_cmpneq_pd (ratio[v][j], lastCutoff[v]));

                return changed == 0;
            };

            if (ready)
            {
                for (; i < numSamples && holds (i); ++i)
                {
                    for (int v = 0; v < V; ++v)
                    {
                        const __m128d x = input[v][i];
                        result[v][i] = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (cy1[v], z1[v]), _mm_mul_pd (cy2[v], z2[v])),
                                                               _mm_mul_pd (dx[v], x)),
                                                   _mm_mul_pd (dp[v], previous[v]));
                        const __m128d n1 = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (m11[v], z1[v]), _mm_mul_pd (m12[v], z2[v])),
                                                                   _mm_mul_pd (bx1[v], x)),
                                                       _mm_mul_pd (bp1[v], previous[v]));
                        z2[v] = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (m21[v], z1[v]), _mm_mul_pd (m22[v], z2[v])),
                                                        _mm_mul_pd (bx2[v], x)),
                                            _mm_mul_pd (bp2[v], previous[v]));
                        z1[v] = n1;
                        previous[v] = x;
                    }
                }

                if (i == numSamples)
                    break;
            }
        }

        __m128d c[V], sc[V], recompute[V];
        int anyRecompute = 0;

        for (int v = 0; v < V; ++v)
        {
            if (glideHeld[v])
            {
                sc[v] = scHeld[v];
                c[v] = ratio[v][i];
            }
            else
            {
                s[v] = _mm_add_pd (_mm_mul_pd (glideNew, target[v]), _mm_mul_pd (glideOld, s[v]));
                sc[v] = _mm_min_pd (one, _mm_max_pd (zero, s[v])); // std::clamp (s, 0, 1)
                const __m128d hz = clampCutoffLanes (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (span, sc[v]), minimum), tracking[v]));
                c[v] = _mm_min_pd (maxCutoff[v], clampCutoffLanes (_mm_mul_pd (hz, ratio[v][i])));
            }

            const __m128d glide = _mm_cmpneq_pd (sc[v], lastGlide[v]);
            recompute[v] = _mm_or_pd (_mm_cmpneq_pd (c[v], lastCutoff[v]), glide);
            anyRecompute |= _mm_movemask_pd (recompute[v]);

            if (_mm_movemask_pd (glide) != 0)
            {
                const __m128d damping = _mm_add_pd (_mm_mul_pd (_mm_mul_pd (res[v], _mm_add_pd (_mm_mul_pd (_mm_set1_pd (0.7), sc[v]),
                                                                                                 _mm_set1_pd (0.3))),
                                                                dampSpan),
                                                    dampOffset);
                inverseDamping[v] = select (glide, _mm_div_pd (one, damping), inverseDamping[v]);
                lastGlide[v] = select (glide, sc[v], lastGlide[v]);
            }
        }

        __m128d outR[V], z1R[V], z2R[V];

        for (int v = 0; v < V; ++v)
            outR[v] = z1R[v] = z2R[v] = zero;

        if (anyRecompute != 0)
        {
            for (int v = 0; v < V; ++v)
            {
                const __m128d r = recompute[v];
                lastCutoff[v] = select (r, c[v], lastCutoff[v]);
                folded[v] = _mm_andnot_pd (r, folded[v]);

                // prewarpTanParts (prewarp c)
                const __m128d y = _mm_mul_pd (half, _mm_mul_pd (prewarp[v], c[v]));
                const __m128d y2 = _mm_mul_pd (y, y);
                const __m128d p = _mm_mul_pd (y, _mm_add_pd (_mm_set1_pd (135135.0),
                                                             _mm_mul_pd (y2, _mm_add_pd (_mm_set1_pd (-17325.0),
                                                                                         _mm_mul_pd (y2, _mm_sub_pd (_mm_set1_pd (378.0), y2))))));
                const __m128d q = _mm_add_pd (_mm_set1_pd (135135.0),
                                              _mm_mul_pd (y2, _mm_add_pd (_mm_set1_pd (-62370.0),
                                                                          _mm_mul_pd (y2, _mm_sub_pd (_mm_set1_pd (3150.0),
                                                                                                      _mm_mul_pd (_mm_set1_pd (28.0), y2))))));
                const __m128d tn = _mm_mul_pd (_mm_mul_pd (two, p), q);
                const __m128d td = _mm_sub_pd (_mm_mul_pd (q, q), _mm_mul_pd (p, p));

                const __m128d e = _mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_mul_pd (inverseDamping[v], tn), td), _mm_mul_pd (tn, tn)),
                                              _mm_mul_pd (td, td));
                const __m128d inv = _mm_div_pd (one, _mm_mul_pd (td, e));
                g[v] = select (r, _mm_mul_pd (_mm_mul_pd (tn, e), inv), g[v]);
                h[v] = select (r, _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (td, td), td), inv), h[v]);
                k[v] = select (r, _mm_add_pd (inverseDamping[v], g[v]), k[v]);

                const __m128d x = input[v][i];
                const __m128d g2 = _mm_mul_pd (two, g[v]);
                const __m128d xa = _mm_mul_pd (half, _mm_add_pd (x, previous[v]));
                __m128d hp = _mm_mul_pd (_mm_sub_pd (_mm_sub_pd (xa, _mm_mul_pd (k[v], z1[v])), z2[v]), h[v]);
                __m128d bp = _mm_add_pd (_mm_mul_pd (g[v], hp), z1[v]);
                __m128d a1 = _mm_add_pd (_mm_mul_pd (g2, hp), z1[v]);
                __m128d a2 = _mm_add_pd (_mm_mul_pd (g2, bp), z2[v]);

                hp = _mm_mul_pd (_mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (k[v], a1)), a2), h[v]);
                bp = _mm_add_pd (_mm_mul_pd (g[v], hp), a1);
                a1 = _mm_add_pd (_mm_mul_pd (g2, hp), a1);
                const __m128d lp = _mm_add_pd (_mm_mul_pd (g[v], bp), a2);
                a2 = _mm_add_pd (_mm_mul_pd (g2, bp), a2);

                outR[v] = select (bandMask[v], bp, _mm_add_pd (_mm_mul_pd (hpWeight[v], hp), _mm_mul_pd (lpWeight[v], lp)));
                z1R[v] = a1;
                z2R[v] = a2;
            }
        }

        for (int v = 0; v < V; ++v)
        {
            const __m128d steady = _mm_xor_pd (recompute[v], allLanes);

            if (_mm_movemask_pd (steady) == 0)
            {
                result[v][i] = outR[v];
                z1[v] = z1R[v];
                z2[v] = z2R[v];
                previous[v] = input[v][i];
                continue;
            }

            const __m128d fold = _mm_andnot_pd (folded[v], steady);

            if (_mm_movemask_pd (fold) != 0)
            {
                // one pass: state' = P state + q u; its outputs as rows over (z1, z2) plus u
                const __m128d gh = _mm_mul_pd (g[v], h[v]);
                const __m128d bz1 = _mm_sub_pd (one, _mm_mul_pd (gh, k[v]));
                const __m128d g2 = _mm_mul_pd (two, g[v]);
                const __m128d p11 = _mm_sub_pd (_mm_mul_pd (two, bz1), one), p12 = _mm_mul_pd (_mm_set1_pd (-2.0), gh);
                const __m128d p21 = _mm_mul_pd (g2, bz1), p22 = _mm_sub_pd (one, _mm_mul_pd (g2, gh));
                const __m128d q1 = _mm_mul_pd (two, gh), q2 = _mm_mul_pd (g2, gh);

                const __m128d minusH = _mm_xor_pd (h[v], _mm_set1_pd (-0.0));
                const __m128d o1 = select (bandMask[v], bz1, _mm_add_pd (_mm_mul_pd (hpWeight[v], _mm_mul_pd (minusH, k[v])),
                                                                         _mm_mul_pd (lpWeight[v], _mm_mul_pd (g[v], bz1))));
                const __m128d o2 = select (bandMask[v], _mm_xor_pd (gh, _mm_set1_pd (-0.0)),
                                           _mm_add_pd (_mm_mul_pd (hpWeight[v], minusH),
                                                       _mm_mul_pd (lpWeight[v], _mm_sub_pd (one, _mm_mul_pd (g[v], gh)))));
                const __m128d ou = select (bandMask[v], gh, _mm_add_pd (_mm_mul_pd (hpWeight[v], h[v]),
                                                                        _mm_mul_pd (lpWeight[v], _mm_mul_pd (g[v], gh))));

                const __m128d pq1 = _mm_mul_pd (half, _mm_add_pd (_mm_mul_pd (p11, q1), _mm_mul_pd (p12, q2)));
                const __m128d pq2 = _mm_mul_pd (half, _mm_add_pd (_mm_mul_pd (p21, q1), _mm_mul_pd (p22, q2)));
                m11[v] = select (fold, _mm_add_pd (_mm_mul_pd (p11, p11), _mm_mul_pd (p12, p21)), m11[v]);
                m12[v] = select (fold, _mm_add_pd (_mm_mul_pd (p11, p12), _mm_mul_pd (p12, p22)), m12[v]);
                m21[v] = select (fold, _mm_add_pd (_mm_mul_pd (p21, p11), _mm_mul_pd (p22, p21)), m21[v]);
                m22[v] = select (fold, _mm_add_pd (_mm_mul_pd (p21, p12), _mm_mul_pd (p22, p22)), m22[v]);
                bp1[v] = select (fold, pq1, bp1[v]);
                bp2[v] = select (fold, pq2, bp2[v]);
                bx1[v] = select (fold, _mm_add_pd (pq1, q1), bx1[v]);
                bx2[v] = select (fold, _mm_add_pd (pq2, q2), bx2[v]);
                cy1[v] = select (fold, _mm_add_pd (_mm_mul_pd (o1, p11), _mm_mul_pd (o2, p21)), cy1[v]);
                cy2[v] = select (fold, _mm_add_pd (_mm_mul_pd (o1, p12), _mm_mul_pd (o2, p22)), cy2[v]);
                const __m128d dpNew = _mm_mul_pd (half, _mm_add_pd (_mm_mul_pd (o1, q1), _mm_mul_pd (o2, q2)));
                dp[v] = select (fold, dpNew, dp[v]);
                dx[v] = select (fold, _mm_add_pd (dpNew, ou), dx[v]);
                folded[v] = _mm_or_pd (folded[v], fold);
            }

            const __m128d x = input[v][i];
            const __m128d outF = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (cy1[v], z1[v]), _mm_mul_pd (cy2[v], z2[v])),
                                                         _mm_mul_pd (dx[v], x)),
                                             _mm_mul_pd (dp[v], previous[v]));
            const __m128d n1 = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (m11[v], z1[v]), _mm_mul_pd (m12[v], z2[v])),
                                                       _mm_mul_pd (bx1[v], x)),
                                           _mm_mul_pd (bp1[v], previous[v]));
            const __m128d n2 = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (m21[v], z1[v]), _mm_mul_pd (m22[v], z2[v])),
                                                       _mm_mul_pd (bx2[v], x)),
                                           _mm_mul_pd (bp2[v], previous[v]));

            if (anyRecompute != 0)
            {
                result[v][i] = select (steady, outF, outR[v]);
                z1[v] = select (steady, n1, z1R[v]);
                z2[v] = select (steady, n2, z2R[v]);
            }
            else
            {
                result[v][i] = outF;
                z1[v] = n1;
                z2[v] = n2;
            }

            previous[v] = x;
        }
    }

    for (int v = 0; v < V; ++v)
    {
        alignas (16) double sOut[2], z1Out[2], z2Out[2], pOut[2];
        _mm_store_pd (sOut, s[v]);
        _mm_store_pd (z1Out, z1[v]);
        _mm_store_pd (z2Out, z2[v]);
        _mm_store_pd (pOut, previous[v]);

        for (int lane = 0; lane < 2; ++lane)
        {
            auto& l = lanes[2 * v + lane];
            l.s = sOut[lane];
            l.z1 = z1Out[lane];
            l.z2 = z2Out[lane];
            l.previous = pOut[lane];
        }

        // each lane's samples in pairs, narrowed as static_cast<float> narrows
        float* const outA = lanes[2 * v].out;
        float* const outB = lanes[2 * v + 1].out;
        int i = 0;

        for (; i + 1 < numSamples; i += 2)
        {
            const __m128 a = _mm_cvtpd_ps (_mm_unpacklo_pd (result[v][i], result[v][i + 1]));
            const __m128 b = _mm_cvtpd_ps (_mm_unpackhi_pd (result[v][i], result[v][i + 1]));
            _mm_storel_pi (reinterpret_cast<__m64*> (outA + i), a);
            _mm_storel_pi (reinterpret_cast<__m64*> (outB + i), b);
        }

        if (i < numSamples)
        {
            const __m128 y = _mm_cvtpd_ps (result[v][i]);
            _mm_store_ss (outA + i, y);
            _mm_store_ss (outB + i, _mm_shuffle_ps (y, y, 1));
        }
    }
}
#endif

void OB_Filters::processMany (OB_Filters* const* filters, int count, int numSamples) noexcept
{
#if LYRN_OBFILTERS_SSE2
    constexpr int maxSamples = 64;   // a voice's block; longer calls run one filter at a time
    constexpr int groupSize = 4;     // lanes run together: two vectors of two

    if (numSamples > maxSamples)
    {
        for (int i = 0; i < count; ++i)
            filters[i]->process (numSamples);

        return;
    }

    static const float silence[maxSamples] {};
    float scratch[maxSamples];
    Lane group[groupSize];
    int filled = 0;

    auto run = [&]
    {
        for (int k = filled; k < groupSize; ++k) // padding: silence in, results dropped
            group[k] = { silence, scratch, nullptr, nullptr, { 1.0, 1.0, 0.0, 20000.0, 3.2e-5, 0.0, 1.0, false }, 0.0, 0.0, 0.0, 0.0 };

        if (filled <= 2)
            runLanes<1> (group, numSamples);
        else
            runLanes<2> (group, numSamples);

        for (int k = 0; k < filled; ++k)
        {
            const auto& l = group[k];
            l.filter->smoothedCutoff = l.s;
            l.filter->s1 = cdsp::flush (l.z1);
            l.filter->s2 = cdsp::flush (l.z2);
            l.filter->previousInput = static_cast<float> (l.previous);
        }

        filled = 0;
    };

    for (int i = 0; i < count; ++i)
    {
        auto* f = filters[i];

        if (f->input == nullptr || f->output == nullptr || numSamples <= 0)
            continue;

        group[filled++] = { f->input, f->output, f->modulation, f, f->makeBlock(),
                            f->smoothedCutoff, f->s1, f->s2, static_cast<double> (f->previousInput) };

        if (filled == groupSize)
            run();
    }

    if (filled > 0)
        run();
#else
    for (int i = 0; i < count; ++i)
        filters[i]->process (numSamples);
#endif
}
