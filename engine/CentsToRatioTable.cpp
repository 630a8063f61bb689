/*
 * Builds the shared ratio table on first use and provides the batched interpolation.
 * interpolateMany first hands whole runs of eight to the AVX2 routine when allowed and supported.
 * Where SSE2 is compiled in, it takes what remains four at a time. The scalar interpolate finishes
 * the tail, and each stage starts at the index where the previous one stopped.
 */
#include "engine/CentsToRatioTable.h"

#include "engine/CpuFeatures.h"

#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
 #define LYRN_CENTS_SSE2 1
 #include <emmintrin.h>
#endif

namespace
{
struct Values
{
    // Entry i holds centRatio raised to i + lowest, so values[0] is the ratio for -9600 cents
    // (2^-8) and values[9600] is the ratio for 0 cents, which is 1.
    Values() noexcept
    {
        // The double nearest 2^(1/1200), raised per entry and narrowed.
        constexpr double centRatio = 1.000577789506555;

        for (int i = 0; i < CentsToRatioTable::size; ++i)
            values[static_cast<size_t> (i)] = static_cast<float> (std::pow (centRatio, static_cast<double> (i + CentsToRatioTable::lowest)));
    }

    std::array<float, CentsToRatioTable::size> values {};
};
} // namespace

const float* CentsToRatioTable::centre() noexcept
{
    static const Values table;
    // Offsetting by -lowest (+9600) puts the 0-cent entry at index 0, so callers index with signed
    // cents directly.
    return table.values.data() - lowest;
}

void CentsToRatioTable::interpolateMany (const float* centre, const float* cents, float* out, int n, bool allowWide) noexcept
{
    // i is the count the AVX2 routine already wrote, or 0 when it is skipped.
    int i = allowWide && CpuFeatures::avx2() ? interpolateEightsAvx2 (centre, cents, out, n) : 0;

#if LYRN_CENTS_SSE2
    // interpolate's steps lane by lane: the clamp (NaN to the lowest), the truncation, the
    // floor and top fix-ups, then the table's two neighbours.
    const __m128 low = _mm_set1_ps (static_cast<float> (lowest)), high = _mm_set1_ps (static_cast<float> (highest));
    const __m128i top = _mm_set1_epi32 (highest);

    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (cents + i);
        const __m128 inRange = _mm_cmpge_ps (x, low);                       // false for NaN
        const __m128 c = _mm_or_ps (_mm_and_ps (inRange, _mm_min_ps (x, high)), _mm_andnot_ps (inRange, low));
        __m128i k = _mm_cvttps_epi32 (c);
        // Truncation moves negatives toward zero, so where the converted k exceeds c the all-ones
        // mask (-1) steps it down: c = -2.5 truncates to -2 and becomes -3, with fraction 0.5.
        k = _mm_add_epi32 (k, _mm_castps_si128 (_mm_cmpgt_ps (_mm_cvtepi32_ps (k), c))); // -1 where above
        // At c = highest, k + 1 would be past the table; the equality mask lowers k to highest - 1
        // with fraction 1, so the result interpolates fully onto the top entry.
        k = _mm_add_epi32 (k, _mm_cmpeq_epi32 (k, top));
        const __m128 fraction = _mm_sub_ps (c, _mm_cvtepi32_ps (k));

        // The lanes are spilled to an aligned array so both neighbours can be fetched by scalar
        // loads.
        alignas (16) std::int32_t index[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), k);
        const __m128 a = _mm_setr_ps (centre[index[0]], centre[index[1]], centre[index[2]], centre[index[3]]);
        const __m128 b = _mm_setr_ps (centre[index[0] + 1], centre[index[1] + 1], centre[index[2] + 1], centre[index[3] + 1]);
        _mm_storeu_ps (out + i, _mm_add_ps (a, _mm_mul_ps (fraction, _mm_sub_ps (b, a))));
    }
#endif

    // Scalar tail for the last samples, or for all of them without the vector paths.
    for (; i < n; ++i)
        out[i] = interpolate (centre, cents[i]);
}
