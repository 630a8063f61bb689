// Built with AVX-512 F and DQ (and without contracting into fused multiply-add): called only
// where the processor runs it. Nothing but intrinsics and the lanes template, so no function
// built here is shared.

#include "engine/OB_FiltersLanes.h"

#include <immintrin.h>

namespace
{
/** AVX-512: eight lanes per vector, the same operations as two wide. Comparisons give lane
    masks as whole vectors, as the narrower sets do. */
struct EightWide
{
    using Vec = __m512d;
    static constexpr int width = 8;

    static Vec load (const double* p) noexcept                    { return _mm512_loadu_pd (p); }
    static void store (double* p, Vec a) noexcept                 { _mm512_storeu_pd (p, a); }
    static Vec set1 (double x) noexcept                           { return _mm512_set1_pd (x); }
    static Vec allOnes() noexcept                                 { return _mm512_castsi512_pd (_mm512_set1_epi32 (-1)); }
    static Vec add (Vec a, Vec b) noexcept                        { return _mm512_add_pd (a, b); }
    static Vec sub (Vec a, Vec b) noexcept                        { return _mm512_sub_pd (a, b); }
    static Vec mul (Vec a, Vec b) noexcept                        { return _mm512_mul_pd (a, b); }
    static Vec div (Vec a, Vec b) noexcept                        { return _mm512_div_pd (a, b); }
    static Vec min (Vec a, Vec b) noexcept                        { return _mm512_min_pd (a, b); }
    static Vec max (Vec a, Vec b) noexcept                        { return _mm512_max_pd (a, b); }
    static Vec fromMask (__mmask8 m) noexcept                     { return _mm512_castsi512_pd (_mm512_movm_epi64 (m)); }
    static Vec notEqual (Vec a, Vec b) noexcept                   { return fromMask (_mm512_cmp_pd_mask (a, b, _CMP_NEQ_UQ)); } // as cmpneqpd
    static Vec greaterOrEqual (Vec a, Vec b) noexcept             { return fromMask (_mm512_cmp_pd_mask (a, b, _CMP_GE_OS)); }  // as cmpgepd
    static Vec bitAnd (Vec a, Vec b) noexcept                     { return _mm512_and_pd (a, b); }
    static Vec bitOr (Vec a, Vec b) noexcept                      { return _mm512_or_pd (a, b); }
    static Vec bitXor (Vec a, Vec b) noexcept                     { return _mm512_xor_pd (a, b); }
    static Vec bitAndNot (Vec a, Vec b) noexcept                  { return _mm512_andnot_pd (a, b); } // ~a & b
    static int mask (Vec a) noexcept                              { return static_cast<int> (_mm512_movepi64_mask (_mm512_castpd_si512 (a))); }
};
} // namespace

void OB_FiltersLanes::runEightWide (Group& group, int numVectors, bool paired, int numSamples) noexcept
{
    if (numVectors == 1)
        run<EightWide, 1> (group, numSamples);
    else if (paired)
        run<EightWide, 2, true> (group, numSamples);
    else
        run<EightWide, 2> (group, numSamples);
}
