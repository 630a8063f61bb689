/*
 * Gives OB_FiltersLanes::run its SSE2 instantiation. TwoWide maps each vector operation the
 * recursion needs onto a two-double intrinsic, and runTwoWide picks the template arguments from
 * the vector count and the pairing. The AVX checks forward to CpuFeatures.
 */
#include "engine/OB_FiltersLanes.h"

#include "engine/CpuFeatures.h"

#include <emmintrin.h>

namespace
{
/** SSE2: two lanes per vector. */
struct TwoWide
{
    using Vec = __m128d;
    static constexpr int width = 2;

    static Vec load (const double* p) noexcept                    { return _mm_load_pd (p); }
    static void store (double* p, Vec a) noexcept                 { _mm_store_pd (p, a); }
    static Vec set1 (double x) noexcept                           { return _mm_set1_pd (x); }
    static Vec allOnes() noexcept                                 { return _mm_castsi128_pd (_mm_set1_epi32 (-1)); }
    static Vec add (Vec a, Vec b) noexcept                        { return _mm_add_pd (a, b); }
    static Vec sub (Vec a, Vec b) noexcept                        { return _mm_sub_pd (a, b); }
    static Vec mul (Vec a, Vec b) noexcept                        { return _mm_mul_pd (a, b); }
    static Vec div (Vec a, Vec b) noexcept                        { return _mm_div_pd (a, b); }
    // minpd(a, b) returns a only when a < b, the same choice std::min(b, a) makes, so run's min
    // (highest, hz) matches std::min (hz, 20000.0); maxpd likewise matches the clamp to 0..1, NaN
    // included.
    static Vec min (Vec a, Vec b) noexcept                        { return _mm_min_pd (a, b); }
    static Vec max (Vec a, Vec b) noexcept                        { return _mm_max_pd (a, b); }
    static Vec notEqual (Vec a, Vec b) noexcept                   { return _mm_cmpneq_pd (a, b); }
    // Comparisons with NaN are false here, so clampCutoff sends NaN to 20, as ! (hz >= 20.0) does.
    static Vec greaterOrEqual (Vec a, Vec b) noexcept             { return _mm_cmpge_pd (a, b); }
    static Vec bitAnd (Vec a, Vec b) noexcept                     { return _mm_and_pd (a, b); }
    static Vec bitOr (Vec a, Vec b) noexcept                      { return _mm_or_pd (a, b); }
    static Vec bitXor (Vec a, Vec b) noexcept                     { return _mm_xor_pd (a, b); }
    static Vec bitAndNot (Vec a, Vec b) noexcept                  { return _mm_andnot_pd (a, b); } // ~a & b
    // Gives one bit per lane, so 3 means both lanes are set.
    static int mask (Vec a) noexcept                              { return _mm_movemask_pd (a); }
};
} // namespace

void OB_FiltersLanes::runTwoWide (Group& group, int numVectors, bool paired, int numSamples) noexcept
{
    // One vector is always run unpaired, whatever paired says.
    if (numVectors == 1)
        run<TwoWide, 1> (group, numSamples);
    else if (paired)
        run<TwoWide, 2, true> (group, numSamples);
    else
        run<TwoWide, 2> (group, numSamples);
}

bool OB_FiltersLanes::avxAvailable() noexcept
{
    return CpuFeatures::avx();
}

bool OB_FiltersLanes::avx512Available() noexcept
{
    return CpuFeatures::avx512();
}
