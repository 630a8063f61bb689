/*
 * Runs the filter declared in OB_Filters.h. process glides the cutoff, scales it by the
 * modulation, clamps it and runs two trapezoidal state-variable passes per sample; while the
 * coefficients hold, it folds both passes into one precomputed linear step. processMany packs
 * filters into the lanes of an OB_FiltersLanes::Group and pairs neighbours whose cutoff inputs
 * agree bit for bit, so one set of coefficients serves both. It then runs the vector code and
 * writes each filter's state back.
 */
#include "engine/OB_Filters.h"

#include "engine/CDSPFlush.h"

#include <algorithm>
#include <cmath>

#include "engine/OB_FiltersLanes.h"

#include <cstring>
#include <type_traits>

#include <emmintrin.h>

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

// Values below 20 become 20 and values above 20000 become 20000, e.g. 15 -> 20 and 25000 -> 20000;
// the lane code's clampCutoff makes the same tests in the same order.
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
    // Stores the cutoff as a position on the 20 Hz to 20 kHz span, e.g. 10010 Hz -> (10010 - 20) /
    // 19980 = 0.5; out-of-span values are kept, and only the glided value is clamped to 0..1 in
    // process.
    cutoffTarget = (static_cast<double> (hz) - cutoffMinimum) / cutoffSpan;
}

void OB_Filters::setResonance (float newResonance) { resonance = newResonance; }

void OB_Filters::setMode (int mode)
{
    // Band-pass leaves both weights as they were; mode 0 gives low-pass weight 1 and mode 1 gives
    // high-pass weight 1.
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
    // A NaN or infinite target would enter the glide state at every later sample, so it is read as
    // 1.0, the top of the span.
    b.target = std::isfinite (cutoffTarget) ? cutoffTarget : 1.0;
    b.tracking = static_cast<double> (keyTrack());
    b.res = static_cast<double> (std::clamp (resonance, 0.0f, 1.0f));
    const double rate = sampleRate > 0.0f ? static_cast<double> (sampleRate) : 44100.0;
    // the prewarp stays below a quarter turn at any rate
    b.maxCutoff = std::min (20000.0, 0.98 * rate);
    // prewarp * c is pi c / (2 rate); with c capped at 0.98 rate the angle is at most 0.49 pi,
    // inside prewarpTan's range. For example, 20 kHz at 44.1 kHz gives about 0.71.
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
    // -1 matches no clamped glide (0..1) and no cutoff (at least 20), so the first sample always
    // recomputes and sets g, h and k before any folded step reads them.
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
        // The glide moves 1% of the way per sample, e.g. s 0 with target 1 gives 0.01 and then
        // 0.0199. Its coefficients are the float constants widened, the same values the lane code
        // uses.
        s = static_cast<double> (0.01f) * target + static_cast<double> (0.99f) * s;
        const double sc = std::clamp (s, 0.0, 1.0);

        // E.g. sc 0.5 with tracking 1 gives 19980 * 0.5 + 20 = 10010 Hz before the modulation
        // ratio scales it.
        double c = clampCutoff ((cutoffSpan * sc + cutoffMinimum) * tracking);
        const int cents = modulation != nullptr ? modulationCents (modulation[i]) : 0;
        c = std::min (clampCutoff (c * static_cast<double> (centsTable[cents])), maxCutoff);

        const double x = static_cast<double> (input[i]);

        if (c != lastCutoff || sc != lastGlide)
        {
            if (sc != lastGlide)
            {
                lastGlide = sc;
                // At res 1 and sc 1 the damping is 1 * 1 * 21.55 + 0.45 = 22, so the inverse is
                // 1/22; at res 0 it is 1/0.45, about 2.22.
                inverseDamping = 1.0 / (res * (0.7 * sc + 0.3) * dampingSpan + dampingOffset);
            }

            lastCutoff = c;
            folded = false;

            // g = tan = tn / td, k = 1 / damping + g, h = 1 / (k g + 1): one division for all
            double tn, td;
            prewarpTanParts (prewarp * c, tn, td);
            // e cancels in g, leaving tn / td; dividing h through by td squared gives 1 / (1 +
            // inverseDamping g + g squared), which is 1 / (k g + 1).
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
            // Putting hp = h (u - k z1 - z2) into bp = g hp + z1 gives bp = (1 - g h k) z1 - g h
            // z2 + g h u; the o rows below are built from these terms.
            const double bz1 = 1.0 - gh * k; // band-pass from z1
            const double p11 = 2.0 * bz1 - 1.0, p12 = -2.0 * gh;
            const double p21 = 2.0 * g * bz1, p22 = 1.0 - 2.0 * g * gh;
            const double q1 = 2.0 * gh, q2 = 2.0 * g * gh;

            const double o1 = bandPass ? bz1 : hpWeight * (-h * k) + lpWeight * (g * bz1);
            const double o2 = bandPass ? -gh : hpWeight * (-h) + lpWeight * (1.0 - g * gh);
            const double ou = bandPass ? gh : hpWeight * h + lpWeight * (g * gh);

            // The two passes compose as P (P z + q u1) + q x, with u1 = (x + previous) / 2. So M =
            // P squared, bp = P q / 2 and bx = P q / 2 + q. The output o (P z + q u1) + ou x gives
            // cy = o P, dp = o q / 2 and dx = dp + ou.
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
        // n1 holds the new z1 so that z2's update still reads the old one.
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
namespace
{
using Rows = double[OB_FiltersLanes::maxLanes];

/** Between each lane's own float array and rows[i][lane] in double, four lanes at a time
    through a transpose: into the rows from const arrays (the inputs), out of them into the
    others (the outputs). */
template <typename Pointer>
void transposeRows (Rows* rows, const Pointer* arrays, int lanes, int n) noexcept
{
    // The direction follows from the pointer type: const arrays are inputs read into rows, and the
    // others are outputs written from rows.
    constexpr bool intoRows = std::is_const_v<std::remove_pointer_t<Pointer>>;

    auto one = [&] (int lane, int i)
    {
        if constexpr (intoRows)
            rows[i][lane] = static_cast<double> (arrays[lane][i]);
        else
            arrays[lane][i] = static_cast<float> (rows[i][lane]);
    };

    int lane = 0;

    for (; lane + 4 <= lanes; lane += 4)
    {
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            // When filling, r[k] holds four samples of lane + k, and after the transpose it holds
            // sample i + k across four lanes. Emptying runs the other way, with each row narrowed
            // to float first.
            __m128 r[4];

            for (int k = 0; k < 4; ++k)
                if constexpr (intoRows)
                    r[k] = _mm_loadu_ps (arrays[lane + k] + i);
                else
                    r[k] = _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (rows[i + k] + lane)),
                                          _mm_cvtpd_ps (_mm_loadu_pd (rows[i + k] + lane + 2)));

            _MM_TRANSPOSE4_PS (r[0], r[1], r[2], r[3]); // lanes to samples, or back

            for (int k = 0; k < 4; ++k)
                if constexpr (intoRows)
                {
                    _mm_storeu_pd (rows[i + k] + lane, _mm_cvtps_pd (r[k]));
                    _mm_storeu_pd (rows[i + k] + lane + 2, _mm_cvtps_pd (_mm_movehl_ps (r[k], r[k])));
                }
                else
                {
                    _mm_storeu_ps (arrays[lane + k] + i, r[k]);
                }
        }

        for (; i < n; ++i)
            for (int k = 0; k < 4; ++k)
                one (lane + k, i);
    }

    for (; lane < lanes; ++lane)
        for (int i = 0; i < n; ++i)
            one (lane, i);
}
} // namespace

void OB_Filters::processMany (OB_Filters* const* filters, int count, int numSamples, Lanes lanes) noexcept
{
    constexpr int maxSamples = OB_FiltersLanes::maxSamples; // longer calls run one filter at a time
    constexpr int maxLanes = OB_FiltersLanes::maxLanes;

    if (count <= 0)
        return;

    if (lanes == Lanes::fastest)
        lanes = OB_FiltersLanes::avx512Available() ? Lanes::eight : OB_FiltersLanes::avxAvailable() ? Lanes::four : Lanes::two;

    // A call longer than the group's rows, or with one lane, runs each filter's own process in
    // order.
    if (lanes == Lanes::one || numSamples > maxSamples)
    {
        for (int i = 0; i < count; ++i)
            filters[i]->process (numSamples);

        return;
    }

    const int width = lanes == Lanes::eight ? 8 : lanes == Lanes::four ? 4 : 2;
    // E.g. four lanes per vector take eight singles per group, or four pairs whose partners fill
    // the second vector.
    const int groupSize = 2 * width; // two vectors run together
    OB_FiltersLanes::Group group;

    // These are const members with the same fixed initializers in every filter, so the first
    // filter's values hold for all.
    group.dampingOffset = filters[0]->dampingOffset;
    group.dampingSpan = filters[0]->dampingSpan;
    group.cutoffMinimum = filters[0]->cutoffMinimum;
    group.cutoffSpan = filters[0]->cutoffSpan;

    // Each lane's modulation as cents-table ratios; the two channels of one voice share theirs.
    float ratios[maxLanes][maxSamples];
    const float* inputs[maxLanes];
    const float* ratioRows[maxLanes];
    float* outputs[maxLanes];
    float dropped[maxSamples];

    auto setLane = [&] (int lane, const OB_Filters& f, const Block& b)
    {
        group.target[lane] = b.target;
        group.tracking[lane] = b.tracking;
        group.res[lane] = b.res;
        group.maxCutoff[lane] = b.maxCutoff;
        group.prewarp[lane] = b.prewarp;
        group.hpWeight[lane] = b.hpWeight;
        group.lpWeight[lane] = b.lpWeight;
        // Stored as a double's bits so the lane code can pick band-pass per lane with bitwise
        // selects.
        const std::uint64_t mask = b.bandPass ? ~std::uint64_t (0) : 0;
        std::memcpy (&group.bandMask[lane], &mask, sizeof (mask));
        group.s[lane] = f.smoothedCutoff;
        group.z1[lane] = f.s1;
        group.z2[lane] = f.s2;
        group.previous[lane] = static_cast<double> (f.previousInput);

        const double next = static_cast<double> (0.01f) * b.target + static_cast<double> (0.99f) * f.smoothedCutoff;
        // The step depends only on target and s, so once it returns s bit for bit it does so at
        // every later sample; run then works that lane's cutoff out ahead of the recursion.
        group.glideHeld[lane] = std::memcmp (&next, &f.smoothedCutoff, sizeof (next)) == 0;
    };

    // A group's lanes in order, null for a padding lane: a copy of the vector's first lane,
    // its results dropped. paired: lane p and lane width + p are a voice's two channels.
    auto run = [&] (OB_Filters* const* laneFilters, const Block* blocks, int vectors, bool paired)
    {
        const int lanesRun = vectors * width;

        for (int lane = 0; lane < lanesRun; ++lane)
        {
            const bool padding = laneFilters[lane] == nullptr;
            // Padding lanes copy lane 0, or lane width in a paired group's second vector, so they
            // compute on real values. Their output goes to dropped, and their state is never
            // written back.
            const int source = padding ? (paired && lane >= width ? width : 0) : lane;
            const OB_Filters& f = *laneFilters[source];
            setLane (lane, f, blocks[source]);
            inputs[lane] = f.input;
            outputs[lane] = padding ? dropped : f.output;

            if (paired && lane >= width)
                continue; // the second channel reads the first one's ratios

            // Padding reuses lane 0's row, which is set earlier in this loop; a lane whose
            // neighbour has the same modulation pointer reuses that row and saves a
            // modulationRatios call.
            if (padding)
                ratioRows[lane] = ratioRows[0];
            else if (lane > 0 && laneFilters[lane - 1] != nullptr && laneFilters[lane - 1]->modulation == f.modulation)
                ratioRows[lane] = ratioRows[lane - 1];
            else
            {
                modulationRatios (f.modulation, ratios[lane], numSamples, width > 2); // the baseline lanes, the baseline lookups
                ratioRows[lane] = ratios[lane];
            }
        }

        const int ratioLanes = paired ? width : lanesRun;

        if (width >= 4) // AVX is there
        {
            OB_FiltersLanes::fillRowsAvx (group.input, inputs, lanesRun, numSamples);
            OB_FiltersLanes::fillRowsAvx (group.ratio, ratioRows, ratioLanes, numSamples);
        }
        else
        {
            transposeRows (group.input, inputs, lanesRun, numSamples);
            transposeRows (group.ratio, ratioRows, ratioLanes, numSamples);
        }

        if (width == 8)
            OB_FiltersLanes::runEightWide (group, vectors, paired, numSamples);
        else if (width == 4)
            OB_FiltersLanes::runFourWide (group, vectors, paired, numSamples);
        else
            OB_FiltersLanes::runTwoWide (group, vectors, paired, numSamples);

        // previous always holds a float input widened to double, so narrowing it back loses
        // nothing.
        for (int lane = 0; lane < lanesRun; ++lane)
        {
            if (laneFilters[lane] == nullptr)
                continue;

            auto& f = *laneFilters[lane];
            f.smoothedCutoff = group.s[lane];
            f.s1 = cdsp::flush (group.z1[lane]);
            f.s2 = cdsp::flush (group.z2[lane]);
            f.previousInput = static_cast<float> (group.previous[lane]);
        }

        if (width >= 4)
            OB_FiltersLanes::emptyRowsAvx (group.result, outputs, lanesRun, numSamples);
        else
            transposeRows (group.result, outputs, lanesRun, numSamples);
    };

    // Two filters whose cutoff coefficients agree at every sample: the same modulation, the
    // same constants and the same glide, to the bit.
    auto sameCutoff = [] (const OB_Filters& a, const Block& x, const OB_Filters& b, const Block& y)
    {
        if (a.modulation != b.modulation || x.bandPass != y.bandPass)
            return false;

        const double left[] { x.target, x.tracking, x.res, x.maxCutoff, x.prewarp, x.hpWeight, x.lpWeight, a.smoothedCutoff };
        const double right[] { y.target, y.tracking, y.res, y.maxCutoff, y.prewarp, y.hpWeight, y.lpWeight, b.smoothedCutoff };
        // memcmp compares bits: -0.0 and 0.0 differ, and a NaN matches only an identical NaN, so
        // paired lanes compute identical coefficients.
        return std::memcmp (left, right, sizeof (left)) == 0;
    };

    // These are the filters that process would return from at once; they stay out of the groups
    // and keep their state.
    auto runs = [numSamples] (const OB_Filters* f) { return f->input != nullptr && f->output != nullptr && numSamples > 0; };

    OB_Filters* singles[maxLanes] {};
    OB_Filters* pairs[maxLanes] {};
    Block singleBlocks[maxLanes], pairBlocks[maxLanes];
    int numSingles = 0, numPairs = 0;
    Block following {}; // filter i's, when the last step worked it out
    bool haveFollowing = false;

    for (int i = 0; i < count; ++i)
    {
        auto* f = filters[i];

        if (! runs (f))
            continue;

        // A block built while testing the previous filter is reused, so makeBlock runs once per
        // filter.
        const Block block = haveFollowing ? following : f->makeBlock();
        haveFollowing = false;

        // Only neighbours pair up, filter i with i + 1. With two lanes, pairs A-B and C-D sit as
        // A, C in the first vector and B, D in the second, so lane p and lane width + p are
        // partners.
        if (i + 1 < count && runs (filters[i + 1]))
        {
            following = filters[i + 1]->makeBlock();
            haveFollowing = true;

            if (sameCutoff (*f, block, *filters[i + 1], following))
            {
                pairs[numPairs] = f;
                pairBlocks[numPairs] = block;
                pairs[width + numPairs] = filters[++i];
                pairBlocks[width + numPairs] = following;
                haveFollowing = false;

                if (++numPairs == width)
                {
                    run (pairs, pairBlocks, 2, true);
                    numPairs = 0;
                }

                continue;
            }
        }

        singles[numSingles] = f;
        singleBlocks[numSingles++] = block;

        if (numSingles == groupSize)
        {
            run (singles, singleBlocks, 2, false);
            numSingles = 0;
        }
    }

    if (numPairs > 0)
    {
        // Lanes 0 and width stay real here because numPairs is at least one.
        for (int p = numPairs; p < width; ++p)
            pairs[p] = pairs[width + p] = nullptr;

        run (pairs, pairBlocks, 2, true);
    }

    if (numSingles > 0)
    {
        std::fill (singles + numSingles, singles + groupSize, nullptr);
        // Leftovers run in one vector if they fit: with four lanes and three left, one vector
        // runs, and lane 3 is padding copying lane 0.
        run (singles, singleBlocks, numSingles <= width ? 1 : 2, false);
    }
}
