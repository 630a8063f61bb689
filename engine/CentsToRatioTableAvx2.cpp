// Built with AVX2 (and without fused multiply-add): called only where the processor runs it.
// Nothing but intrinsics here, so no function built here is shared with the rest.

#include "engine/CentsToRatioTable.h"

#include <immintrin.h>

int CentsToRatioTable::interpolateEightsAvx2 (const float* centre, const float* cents, float* out, int n) noexcept
{
    // interpolateMany's steps, eight lanes at a time, the neighbours gathered
    const __m256 low = _mm256_set1_ps (static_cast<float> (lowest)), high = _mm256_set1_ps (static_cast<float> (highest));
    const __m256i top = _mm256_set1_epi32 (highest);
    int i = 0;

    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (cents + i);
        const __m256 inRange = _mm256_cmp_ps (x, low, _CMP_GE_OS);                // false for NaN
        const __m256 c = _mm256_or_ps (_mm256_and_ps (inRange, _mm256_min_ps (x, high)), _mm256_andnot_ps (inRange, low));
        __m256i k = _mm256_cvttps_epi32 (c);
        k = _mm256_add_epi32 (k, _mm256_castps_si256 (_mm256_cmp_ps (_mm256_cvtepi32_ps (k), c, _CMP_GT_OS))); // -1 where above
        k = _mm256_add_epi32 (k, _mm256_cmpeq_epi32 (k, top));
        const __m256 fraction = _mm256_sub_ps (c, _mm256_cvtepi32_ps (k));

        const __m256 a = _mm256_i32gather_ps (centre, k, 4);
        const __m256 b = _mm256_i32gather_ps (centre + 1, k, 4);
        _mm256_storeu_ps (out + i, _mm256_add_ps (a, _mm256_mul_ps (fraction, _mm256_sub_ps (b, a))));
    }

    return i;
}
