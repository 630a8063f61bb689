#include "engine/TrwVCF.h"

#include "engine/CDSPFlush.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define LYRN_TRWVCF_SSE2 1
 #include <emmintrin.h>
#endif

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

bool TrwVCF::prepareBlock (int numSamples, float& f, float& q, int& m) noexcept
{
    if (input == nullptr || output == nullptr || numSamples <= 0)
        return false;

    // Coefficients once per sub-block, from its first modulation value; a piece
    // that continues a grid step keeps the step's.
    if (! continuesStep)
    {
        float c = cutoff * keyTrack();
        c = ! (c >= 20.0f) ? 20.0f : std::min (c, 20000.0f); // NaN -> 20 Hz
        c *= centsToRatio (modulation != nullptr ? modulationCents (modulation[0]) : 0);
        c = ! (c >= 20.0f) ? 20.0f : std::min (c, 19000.0f);
        effectiveCutoff = c;

        // The sine and the root are the costly part, and the cutoff and resonance mostly
        // hold from one step to the next: recompute them only when their inputs change.
        if (c != cachedCutoff || sampleRate != cachedRate)
        {
            const double rate = sampleRate > 0.0f ? static_cast<double> (sampleRate) : 44100.0;
            const double w = std::min (static_cast<double> (c) / (2.0 * rate), 0.25);
            cachedF = std::clamp (static_cast<float> (2.0 * std::sin (pi * w)), 0.0f, 1.0f);
            cachedCutoff = c;
            cachedRate = sampleRate;
        }

        const float r = std::clamp (resonance, 0.0f, 1.0f);

        if (! (r == cachedResonance))
        {
            cachedDamping = 2.0f * (1.0f - std::pow (r, 0.25f));
            cachedResonance = r;
        }

        const float fc = cachedF;
        frequencyCoefficient = fc;
        dampingCoefficient = std::min ({ 2.0f, 2.0f / fc - 0.5f * fc, cachedDamping });
    }

    f = frequencyCoefficient;
    q = dampingCoefficient;

    m = static_cast<int> (mode);
    return m >= 0 && m <= 3 && mode == static_cast<float> (m);
}

void TrwVCF::process (int numSamples)
{
    float f, q;
    int m;

    if (! prepareBlock (numSamples, f, q, m))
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

//==============================================================================
// Several filters at once: one filter per vector lane, each lane doing exactly the scalar
// arithmetic above (same operations in the same order, no fused multiply-add), so the
// results are the same to the bit.

struct TrwVCF::Lane
{
    const float* in;
    float* out;
    TrwVCF* filter; // null for a padding lane
    float f, q, lo, bp, hp;
    std::uint32_t noise;
};

#if LYRN_TRWVCF_SSE2
namespace
{
// The low 32 bits of each lane's product (SSE2 has no 32-bit multiply).
inline __m128i multiplyLow (__m128i a, __m128i b) noexcept
{
    const __m128i even = _mm_mul_epu32 (a, b);
    const __m128i odd = _mm_mul_epu32 (_mm_srli_epi64 (a, 32), _mm_srli_epi64 (b, 32));
    return _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 2, 0)),
                               _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 2, 0)));
}
} // namespace

template <int mode, int numVectors>
void TrwVCF::runLanes (Lane* lanes, int numSamples) noexcept
{
    constexpr int V = numVectors;
    const __m128 half = _mm_set1_ps (0.5f), cubic = _mm_set1_ps (0.05f);
    const __m128 upper = _mm_set1_ps (bandLimit), lower = _mm_set1_ps (-bandLimit);
    const __m128i noiseMultiplier = _mm_set1_epi32 (1234567), noiseIncrement = _mm_set1_epi32 (890123);
    const __m128i noiseMask = _mm_set1_epi32 (static_cast<int> (0x9E7F0000u)), noiseBits = _mm_set1_epi32 (0x1E000000);

    __m128 f[V], q[V], lo[V], bp[V], hp[V];
    __m128i noise[V];

    for (int v = 0; v < V; ++v)
    {
        const Lane* l = lanes + 4 * v;
        f[v] = _mm_setr_ps (l[0].f, l[1].f, l[2].f, l[3].f);
        q[v] = _mm_setr_ps (l[0].q, l[1].q, l[2].q, l[3].q);
        lo[v] = _mm_setr_ps (l[0].lo, l[1].lo, l[2].lo, l[3].lo);
        bp[v] = _mm_setr_ps (l[0].bp, l[1].bp, l[2].bp, l[3].bp);
        hp[v] = _mm_setr_ps (l[0].hp, l[1].hp, l[2].hp, l[3].hp);
        noise[v] = _mm_setr_epi32 (static_cast<int> (l[0].noise), static_cast<int> (l[1].noise),
                                   static_cast<int> (l[2].noise), static_cast<int> (l[3].noise));
    }

    // One sample of every lane: two passes on the same input.
    auto step = [&] (int v, __m128 x) noexcept
    {
        __m128 y = _mm_setzero_ps();

        for (int pass = 0; pass < 2; ++pass)
        {
            noise[v] = _mm_add_epi32 (multiplyLow (noise[v], noiseMultiplier), noiseIncrement);
            const __m128 n = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (noise[v], noiseMask), noiseBits));
            const __m128 b = bp[v];
            lo[v] = _mm_add_ps (_mm_add_ps (lo[v], _mm_mul_ps (f[v], b)), n);
            hp[v] = _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (q[v], b)), lo[v]);
            const __m128 c = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (cubic, b), b), b);
            const __m128 nb = _mm_sub_ps (_mm_add_ps (b, _mm_mul_ps (f[v], hp[v])), c);
            // clamp (nb, -4, 4) as std::clamp: a NaN passes through
            bp[v] = _mm_min_ps (upper, _mm_max_ps (lower, nb));

            const __m128 picked = mode == 0 ? lo[v] : mode == 1 ? hp[v] : bp[v];
            y = _mm_add_ps (y, _mm_mul_ps (half, picked));
        }

        return y;
    };

    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        __m128 x[V][4];

        for (int v = 0; v < V; ++v)
        {
            const Lane* l = lanes + 4 * v;

            for (int k = 0; k < 4; ++k)
                x[v][k] = _mm_loadu_ps (l[k].in + i);

            _MM_TRANSPOSE4_PS (x[v][0], x[v][1], x[v][2], x[v][3]); // now one vector per sample
        }

        __m128 y[V][4];

        for (int k = 0; k < 4; ++k)
            for (int v = 0; v < V; ++v)
                y[v][k] = step (v, x[v][k]);

        for (int v = 0; v < V; ++v)
        {
            _MM_TRANSPOSE4_PS (y[v][0], y[v][1], y[v][2], y[v][3]); // back to one vector per lane
            const Lane* l = lanes + 4 * v;

            for (int k = 0; k < 4; ++k)
                _mm_storeu_ps (l[k].out + i, y[v][k]);
        }
    }

    for (; i < numSamples; ++i)
    {
        for (int v = 0; v < V; ++v)
        {
            const Lane* l = lanes + 4 * v;
            alignas (16) float y[4];
            _mm_store_ps (y, step (v, _mm_setr_ps (l[0].in[i], l[1].in[i], l[2].in[i], l[3].in[i])));

            for (int k = 0; k < 4; ++k)
                l[k].out[i] = y[k];
        }
    }

    for (int v = 0; v < V; ++v)
    {
        alignas (16) float a[4], b[4], c[4];
        alignas (16) std::uint32_t s[4];
        _mm_store_ps (a, lo[v]);
        _mm_store_ps (b, bp[v]);
        _mm_store_ps (c, hp[v]);
        _mm_store_si128 (reinterpret_cast<__m128i*> (s), noise[v]);

        for (int k = 0; k < 4; ++k)
        {
            auto& l = lanes[4 * v + k];
            l.lo = a[k];
            l.bp = b[k];
            l.hp = c[k];
            l.noise = s[k];
        }
    }
}
#endif

void TrwVCF::processMany (TrwVCF* const* filters, int count, int numSamples) noexcept
{
#if LYRN_TRWVCF_SSE2
    constexpr int maxSamples = 64;   // a voice's block; longer calls run one filter at a time
    constexpr int groupSize = 8;     // lanes run together: two vectors of four

    if (numSamples > maxSamples)
    {
        for (int i = 0; i < count; ++i)
            filters[i]->process (numSamples);

        return;
    }

    static const float silence[maxSamples] {};
    float scratch[maxSamples];
    Lane groups[3][groupSize];
    int filled[3] {};

    auto run = [&] (int m, int used)
    {
        Lane* lanes = groups[m];
        const int lanesRun = used <= 4 ? 4 : groupSize;

        for (int k = used; k < lanesRun; ++k) // padding: silence in, results dropped
            lanes[k] = { silence, scratch, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1u };

        switch ((lanesRun == 4 ? 0 : 3) + m)
        {
            case 0:  runLanes<0, 1> (lanes, numSamples); break;
            case 1:  runLanes<1, 1> (lanes, numSamples); break;
            case 2:  runLanes<2, 1> (lanes, numSamples); break;
            case 3:  runLanes<0, 2> (lanes, numSamples); break;
            case 4:  runLanes<1, 2> (lanes, numSamples); break;
            default: runLanes<2, 2> (lanes, numSamples); break;
        }

        for (int k = 0; k < used; ++k)
        {
            const auto& l = lanes[k];
            l.filter->low = cdsp::flush (l.lo);
            l.filter->band = cdsp::flush (l.bp);
            l.filter->high = cdsp::flush (l.hp);
            l.filter->noiseState = l.noise;
        }
    };

    for (int i = 0; i < count; ++i)
    {
        auto* filter = filters[i];
        float f, q;
        int m;

        if (! filter->prepareBlock (numSamples, f, q, m))
            continue;

        if (m == 3)
        {
            filter->process (numSamples); // the mix glide, which no voice uses
            continue;
        }

        groups[m][filled[m]] = { filter->input, filter->output, filter, f, q,
                                 filter->low, filter->band, filter->high, filter->noiseState };

        if (++filled[m] == groupSize)
        {
            run (m, groupSize);
            filled[m] = 0;
        }
    }

    for (int m = 0; m < 3; ++m)
        if (filled[m] > 0)
            run (m, filled[m]);
#else
    for (int i = 0; i < count; ++i)
        filters[i]->process (numSamples);
#endif
}
