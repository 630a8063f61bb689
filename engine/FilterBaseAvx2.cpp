// Built with AVX2 (and without fused multiply-add): called only where the processor runs it.
// Nothing but intrinsics here, so no function built here is shared with the rest.

#include "engine/FilterBase.h"

#include <immintrin.h>

int FilterBase::modulationRatiosAvx2 (const float* table, const float* modulation, float* ratios, int n) noexcept
{
    // modulationCents lane by lane: below -1 to -1, NaN to 0, above 1 to 1, truncated
    const __m256 minusOne = _mm256_set1_ps (-1.0f), one = _mm256_set1_ps (1.0f), scale = _mm256_set1_ps (8400.0f);
    int i = 0;

    for (; i + 8 <= n; i += 8)
    {
        const __m256 m = _mm256_loadu_ps (modulation + i);
        const __m256 inRange = _mm256_cmp_ps (m, minusOne, _CMP_GE_OS);                                // false for NaN
        const __m256 below = _mm256_and_ps (_mm256_cmp_ps (m, minusOne, _CMP_LT_OS), minusOne);
        const __m256 held = _mm256_min_ps (_mm256_or_ps (_mm256_and_ps (inRange, m), _mm256_andnot_ps (inRange, below)), one);
        _mm256_storeu_ps (ratios + i, _mm256_i32gather_ps (table, _mm256_cvttps_epi32 (_mm256_mul_ps (held, scale)), 4));
    }

    return i;
}
