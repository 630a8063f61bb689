// Built with AVX (and without fused multiply-add): called only where the processor runs it.
// Nothing but intrinsics and the lanes template, so no function built here is shared.

#include "engine/OB_FiltersLanes.h"

#include <immintrin.h>

namespace
{
/** AVX: four lanes per vector, the same operations as two wide. */
struct FourWide
{
    using Vec = __m256d;
    // Four doubles fill one 256-bit register, so one vector carries four lanes.
    static constexpr int width = 4;

    // _mm256_load_pd and _mm256_store_pd need p aligned to 32 bytes, unlike the loadu and storeu
    // forms used below.
    static Vec load (const double* p) noexcept                    { return _mm256_load_pd (p); }
    static void store (double* p, Vec a) noexcept                 { _mm256_store_pd (p, a); }
    static Vec set1 (double x) noexcept                           { return _mm256_set1_pd (x); }
    // Each 32-bit element is set to -1, so every bit is set; as doubles this is a NaN pattern,
    // meant for use as a lane mask with the bitwise operations.
    static Vec allOnes() noexcept                                 { return _mm256_castsi256_pd (_mm256_set1_epi32 (-1)); }
    static Vec add (Vec a, Vec b) noexcept                        { return _mm256_add_pd (a, b); }
    static Vec sub (Vec a, Vec b) noexcept                        { return _mm256_sub_pd (a, b); }
    static Vec mul (Vec a, Vec b) noexcept                        { return _mm256_mul_pd (a, b); }
    static Vec div (Vec a, Vec b) noexcept                        { return _mm256_div_pd (a, b); }
    static Vec min (Vec a, Vec b) noexcept                        { return _mm256_min_pd (a, b); }
    static Vec max (Vec a, Vec b) noexcept                        { return _mm256_max_pd (a, b); }
    // The unordered predicate makes a NaN in either operand compare as not equal, giving an
    // all-ones lane.
    static Vec notEqual (Vec a, Vec b) noexcept                   { return _mm256_cmp_pd (a, b, _CMP_NEQ_UQ); }  // as cmpneqpd
    // The ordered predicate makes a NaN in either operand give an all-zero lane.
    static Vec greaterOrEqual (Vec a, Vec b) noexcept             { return _mm256_cmp_pd (a, b, _CMP_GE_OS); }   // as cmpgepd
    static Vec bitAnd (Vec a, Vec b) noexcept                     { return _mm256_and_pd (a, b); }
    static Vec bitOr (Vec a, Vec b) noexcept                      { return _mm256_or_pd (a, b); }
    static Vec bitXor (Vec a, Vec b) noexcept                     { return _mm256_xor_pd (a, b); }
    // The first operand is the inverted one, so the argument order matters.
    static Vec bitAndNot (Vec a, Vec b) noexcept                  { return _mm256_andnot_pd (a, b); } // ~a & b
    // Packs the sign bit of each lane into bits 0 to 3; for example, lanes 0 and 2 set give
    // 0b0101.
    static int mask (Vec a) noexcept                              { return _mm256_movemask_pd (a); }
};

/** Four rows of four doubles turned into four columns. */
void transpose4 (__m256d& a, __m256d& b, __m256d& c, __m256d& d) noexcept
{
    // For a = (a0,a1,a2,a3), unpacklo gives ab0 = (a0,b0,a2,b2) and unpackhi gives ab1 =
    // (a1,b1,a3,b3), pairing values within each 128-bit half.
    const __m256d ab0 = _mm256_unpacklo_pd (a, b), ab1 = _mm256_unpackhi_pd (a, b);
    const __m256d cd0 = _mm256_unpacklo_pd (c, d), cd1 = _mm256_unpackhi_pd (c, d);
    // 0x20 joins the low halves, so a = (a0,b0,c0,d0) and b = (a1,b1,c1,d1); 0x31 joins the high
    // halves, so c and d take elements 2 and 3.
    a = _mm256_permute2f128_pd (ab0, cd0, 0x20);
    b = _mm256_permute2f128_pd (ab1, cd1, 0x20);
    c = _mm256_permute2f128_pd (ab0, cd0, 0x31);
    d = _mm256_permute2f128_pd (ab1, cd1, 0x31);
}
} // namespace

// Copies per-lane float arrays into rows indexed by sample and then lane, widening each value to
// double.
void OB_FiltersLanes::fillRowsAvx (double (*rows)[maxLanes], const float* const* arrays, int lanes, int numSamples) noexcept
{
    // Only whole groups of four lanes are written; with lanes = 6, lanes 4 and 5 are left
    // untouched.
    for (int lane = 0; lane + 4 <= lanes; lane += 4)
    {
        int i = 0;

        // Four samples per pass; with numSamples = 10, passes run at i = 0 and 4, and the scalar
        // loop takes samples 8 and 9.
        for (; i + 4 <= numSamples; i += 4)
        {
            __m256d r[4];

            for (int k = 0; k < 4; ++k)
                r[k] = _mm256_cvtps_pd (_mm_loadu_ps (arrays[lane + k] + i)); // lane k, samples i to i + 3

            // After the transpose, r[k] holds sample i + k for the four lanes.
            transpose4 (r[0], r[1], r[2], r[3]);

            for (int k = 0; k < 4; ++k)
                _mm256_storeu_pd (rows[i + k] + lane, r[k]);
        }

        // Leftover samples are copied one by one, with the same conversion.
        for (; i < numSamples; ++i)
            for (int k = 0; k < 4; ++k)
                rows[i][lane + k] = static_cast<double> (arrays[lane + k][i]);
    }
}

// Copies the rows back into per-lane float arrays, narrowing double to float; the same groups of
// four lanes and the same scalar tail apply as when filling.
void OB_FiltersLanes::emptyRowsAvx (const double (*rows)[maxLanes], float* const* arrays, int lanes, int numSamples) noexcept
{
    for (int lane = 0; lane + 4 <= lanes; lane += 4)
    {
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
        {
            __m256d r[4];

            for (int k = 0; k < 4; ++k)
                r[k] = _mm256_loadu_pd (rows[i + k] + lane); // sample i + k, four lanes

            transpose4 (r[0], r[1], r[2], r[3]);

            for (int k = 0; k < 4; ++k)
                _mm_storeu_ps (arrays[lane + k] + i, _mm256_cvtpd_ps (r[k]));
        }

        for (; i < numSamples; ++i)
            for (int k = 0; k < 4; ++k)
                arrays[lane + k][i] = static_cast<float> (rows[i][lane + k]);
    }
}

// Any numVectors other than 1 takes a two-vector instantiation, and paired then selects its third
// template argument.
void OB_FiltersLanes::runFourWide (Group& group, int numVectors, bool paired, int numSamples) noexcept
{
    if (numVectors == 1)
        run<FourWide, 1> (group, numSamples);
    else if (paired)
        run<FourWide, 2, true> (group, numSamples);
    else
        run<FourWide, 2> (group, numSamples);
}
