// Built with AVX2 (and without fused multiply-add): called only where the processor runs it.
// Nothing but intrinsics here, so no function built here is shared with the rest.

#include "engine/EQ.h"

#include <immintrin.h>

namespace
{
// Lanes 0 and 1 are sample i's left and right channels, lanes 2 and 3 sample i + 1's: every
// operation is the one the two-lane loop does, in the same order.
inline __m256d select (__m256d mask, __m256d a, __m256d b) noexcept // mask ? a : b
{
    return _mm256_or_pd (_mm256_and_pd (mask, a), _mm256_andnot_pd (mask, b));
}

template <int numTerms>
inline __m256d horner (__m256d x, const double (&c)[numTerms]) noexcept
{
    __m256d r = _mm256_set1_pd (c[numTerms - 1]);

    for (int k = numTerms - 2; k >= 0; --k)
        r = _mm256_add_pd (_mm256_set1_pd (c[k]), _mm256_mul_pd (x, r));

    return r;
}

inline __m256d applyBand (const double (&band)[2], __m256d v) noexcept
{
    static constexpr double halfPi = 1.57079633;
    static constexpr double sine[] { 1.0, -1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0, -1.0 / 39916800.0,
                                     1.0 / 6227020800.0, -1.0 / 1307674368000.0, 1.0 / 355687428096000.0 };
    static constexpr double oneMinusCosine[] { 0.5, -1.0 / 24.0, 1.0 / 720.0, -1.0 / 40320.0, 1.0 / 3628800.0,
                                               -1.0 / 479001600.0, 1.0 / 87178291200.0, -1.0 / 20922789888000.0,
                                               1.0 / 6402373705728000.0 };
    const double density = band[0], amount = band[1];
    v = _mm256_mul_pd (v, _mm256_set1_pd (density + 1.0));

    if (amount == 0.0)
        return v;

    const __m256d limit = _mm256_set1_pd (halfPi);
    __m256d r = _mm256_min_pd (limit, _mm256_mul_pd (_mm256_andnot_pd (_mm256_set1_pd (-0.0), v), limit));
    const __m256d x = _mm256_mul_pd (r, r);
    r = density > 0.0 ? _mm256_mul_pd (r, horner (x, sine)) : _mm256_mul_pd (x, horner (x, oneMinusCosine));
    const __m256d kept = _mm256_mul_pd (v, _mm256_set1_pd (1.0 - amount));
    const __m256d shaped = _mm256_mul_pd (r, _mm256_set1_pd (amount));
    return select (_mm256_cmp_pd (v, _mm256_setzero_pd(), _CMP_GT_OS), _mm256_add_pd (kept, shaped), _mm256_sub_pd (kept, shaped));
}

/** The float exponent fields of the four lanes (as floats), or false where one of them is
    zero or all ones: those take the careful path. */
inline bool exponentFields (__m256d v, __m128i& field) noexcept
{
    const __m128i bits = _mm_castps_si128 (_mm256_cvtpd_ps (v));
    field = _mm_and_si128 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (0xff));
    const __m128i unusual = _mm_or_si128 (_mm_cmpeq_epi32 (field, _mm_setzero_si128()), _mm_cmpeq_epi32 (field, _mm_set1_epi32 (0xff)));
    return _mm_movemask_epi8 (unusual) == 0;
}
} // namespace

int EQ::shapePairsAvx2 (const double (*parts)[pieceLength][2], const double (*noise)[2], int from, int numSamples, bool engaged,
                        const double (&bands)[3][2], float* left, float* right) noexcept
{
    int i = from;

    for (; i + 2 <= numSamples; i += 2)
    {
        __m256d out = _mm256_loadu_pd (parts[0][i]);

        if (engaged)
            out = _mm256_add_pd (_mm256_add_pd (applyBand (bands[0], out), applyBand (bands[1], _mm256_loadu_pd (parts[1][i]))),
                                 applyBand (bands[2], _mm256_loadu_pd (parts[2][i])));

        __m128i field;

        if (! exponentFields (out, field))
            break; // the two-lane loop takes this pair

        // 2^(field - 126 + 62) as a double: its exponent field is field - 126 + 62 + 1023
        const __m256d scale = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_add_epi64 (_mm256_cvtepu32_epi64 (field),
                                                                                         _mm256_set1_epi64x (62 + 1023 - 126)), 52));
        out = _mm256_add_pd (out, _mm256_mul_pd (_mm256_mul_pd (scale, _mm256_loadu_pd (noise[i])), _mm256_set1_pd (5.5e-36)));

        // non-finite results to 0, then left i, left i + 1 | right i, right i + 1
        const __m128 result = _mm256_cvtpd_ps (out);
        const __m128i exponent = _mm_and_si128 (_mm_castps_si128 (result), _mm_set1_epi32 (0x7f800000));
        const __m128 finite = _mm_andnot_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (exponent, _mm_set1_epi32 (0x7f800000))), result);
        const __m128 byChannel = _mm_shuffle_ps (finite, finite, _MM_SHUFFLE (3, 1, 2, 0));
        _mm_storel_pi (reinterpret_cast<__m64*> (left + i), byChannel);
        _mm_storeh_pi (reinterpret_cast<__m64*> (right + i), byChannel);
    }

    return i - from;
}
