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
    static constexpr int width = 4;

    static Vec load (const double* p) noexcept                    { return _mm256_load_pd (p); }
    static void store (double* p, Vec a) noexcept                 { _mm256_store_pd (p, a); }
    static Vec set1 (double x) noexcept                           { return _mm256_set1_pd (x); }
    static Vec allOnes() noexcept                                 { return _mm256_castsi256_pd (_mm256_set1_epi32 (-1)); }
    static Vec add (Vec a, Vec b) noexcept                        { return _mm256_add_pd (a, b); }
    static Vec sub (Vec a, Vec b) noexcept                        { return _mm256_sub_pd (a, b); }
    static Vec mul (Vec a, Vec b) noexcept                        { return _mm256_mul_pd (a, b); }
    static Vec div (Vec a, Vec b) noexcept                        { return _mm256_div_pd (a, b); }
    static Vec min (Vec a, Vec b) noexcept                        { return _mm256_min_pd (a, b); }
    static Vec max (Vec a, Vec b) noexcept                        { return _mm256_max_pd (a, b); }
    static Vec notEqual (Vec a, Vec b) noexcept                   { return _mm256_cmp_pd (a, b, _CMP_NEQ_UQ); }  // as cmpneqpd
    static Vec greaterOrEqual (Vec a, Vec b) noexcept             { return _mm256_cmp_pd (a, b, _CMP_GE_OS); }   // as cmpgepd
    static Vec bitAnd (Vec a, Vec b) noexcept                     { return _mm256_and_pd (a, b); }
    static Vec bitOr (Vec a, Vec b) noexcept                      { return _mm256_or_pd (a, b); }
    static Vec bitXor (Vec a, Vec b) noexcept                     { return _mm256_xor_pd (a, b); }
    static Vec bitAndNot (Vec a, Vec b) noexcept                  { return _mm256_andnot_pd (a, b); } // ~a & b
    static int mask (Vec a) noexcept                              { return _mm256_movemask_pd (a); }
};
} // namespace

void OB_FiltersLanes::runFourWide (Group& group, int numVectors, int numSamples) noexcept
{
    if (numVectors == 1)
        run<FourWide, 1> (group, numSamples);
    else
        run<FourWide, 2> (group, numSamples);
}
