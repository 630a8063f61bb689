#pragma once

#include <emmintrin.h>

namespace cdsp
{
/** True where every one of n (at least one) values equals the first (none is NaN): a run that
    holds still can be worked out once. */
inline bool holdsThroughout (const float* values, int n) noexcept
{
    const __m128 first = _mm_set1_ps (values[0]);
    __m128 same = _mm_cmpeq_ps (first, first);
    int i = 0;

    for (; i + 4 <= n; i += 4)
        same = _mm_and_ps (same, _mm_cmpeq_ps (first, _mm_loadu_ps (values + i)));

    bool holds = _mm_movemask_ps (same) == 0xf;

    for (; i < n; ++i)
        holds = holds && values[i] == values[0];

    return holds;
}
} // namespace cdsp
