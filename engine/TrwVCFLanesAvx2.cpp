// Built with AVX2 (and without fused multiply-add): called only where the processor runs it.
// Nothing but intrinsics and the lanes template, so no function built here is shared.

#include "engine/TrwVCFLanes.h"

#include <immintrin.h>

namespace
{
/** AVX2: eight lanes per vector, the same operations as four wide. */
struct EightWide
{
    using Vec = __m256;
    using Int = __m256i;
    static constexpr int width = 8;

    static Vec load (const float* p) noexcept                     { return _mm256_loadu_ps (p); }
    static void store (float* p, Vec a) noexcept                  { _mm256_storeu_ps (p, a); }
    static Int loadi (const std::uint32_t* p) noexcept            { return _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p)); }
    static void storei (std::uint32_t* p, Int a) noexcept         { _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p), a); }
    static Vec set1 (float x) noexcept                             { return _mm256_set1_ps (x); }
    static Int set1i (int x) noexcept                             { return _mm256_set1_epi32 (x); }
    static Vec zero() noexcept                                    { return _mm256_setzero_ps(); }
    static Vec add (Vec a, Vec b) noexcept                        { return _mm256_add_ps (a, b); }
    static Vec sub (Vec a, Vec b) noexcept                        { return _mm256_sub_ps (a, b); }
    static Vec mul (Vec a, Vec b) noexcept                        { return _mm256_mul_ps (a, b); }
    static Vec min (Vec a, Vec b) noexcept                        { return _mm256_min_ps (a, b); }
    static Vec max (Vec a, Vec b) noexcept                        { return _mm256_max_ps (a, b); }
    static Int addi (Int a, Int b) noexcept                       { return _mm256_add_epi32 (a, b); }
    static Int andi (Int a, Int b) noexcept                       { return _mm256_and_si256 (a, b); }
    static Int ori (Int a, Int b) noexcept                        { return _mm256_or_si256 (a, b); }
    static Vec asFloat (Int a) noexcept                           { return _mm256_castsi256_ps (a); }
    // AVX2 has a 32-bit low multiply in one instruction. Its wrapped result matches both the
    // four-wide emulation and the scalar step.
    static Int mulLow (Int a, Int b) noexcept                     { return _mm256_mullo_epi32 (a, b); }

    static void transpose (Vec* r) noexcept
    {
        // An 8×8 transpose, done first within each 128-bit half and then across the halves. The
        // unpacks interleave pairs of rows: t0 holds elements 0 and 1 of r0 and r1 in its low
        // half, and elements 4 and 5 in its high half.
        const __m256 t0 = _mm256_unpacklo_ps (r[0], r[1]), t1 = _mm256_unpackhi_ps (r[0], r[1]);
        const __m256 t2 = _mm256_unpacklo_ps (r[2], r[3]), t3 = _mm256_unpackhi_ps (r[2], r[3]);
        const __m256 t4 = _mm256_unpacklo_ps (r[4], r[5]), t5 = _mm256_unpackhi_ps (r[4], r[5]);
        const __m256 t6 = _mm256_unpacklo_ps (r[6], r[7]), t7 = _mm256_unpackhi_ps (r[6], r[7]);
        // Each shuffle takes two pairs from two unpacks, giving one column of four rows per half.
        // s0 holds element 0 of r0 to r3 in its low half and element 4 in its high half. s1 holds
        // elements 1 and 5, s2 holds 2 and 6, s3 holds 3 and 7, and s4 to s7 do the same for r4 to
        // r7.
        const __m256 s0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0)), s1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 s2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0)), s3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 s4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0)), s5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 s6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0)), s7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));
        // Selector 0x20 joins the low halves of both sources and 0x31 joins the high halves. So
        // r[0] gets element 0 of all eight rows and r[4] gets element 4. run uses this to turn
        // inputs into one vector per sample and outputs back into one vector per lane.
        r[0] = _mm256_permute2f128_ps (s0, s4, 0x20);
        r[1] = _mm256_permute2f128_ps (s1, s5, 0x20);
        r[2] = _mm256_permute2f128_ps (s2, s6, 0x20);
        r[3] = _mm256_permute2f128_ps (s3, s7, 0x20);
        r[4] = _mm256_permute2f128_ps (s0, s4, 0x31);
        r[5] = _mm256_permute2f128_ps (s1, s5, 0x31);
        r[6] = _mm256_permute2f128_ps (s2, s6, 0x31);
        r[7] = _mm256_permute2f128_ps (s3, s7, 0x31);
    }
};

template <int numVectors>
void runMode (int mode, TrwVCFLanes::Lane* lanes, int numSamples) noexcept
{
    switch (mode)
    {
        case 0:  TrwVCFLanes::run<EightWide, 0, numVectors> (lanes, numSamples); break;
        case 1:  TrwVCFLanes::run<EightWide, 1, numVectors> (lanes, numSamples); break;
        default: TrwVCFLanes::run<EightWide, 2, numVectors> (lanes, numSamples); break;
    }
}
} // namespace

// Contains AVX2 instructions, so callers check avx2Available first. Like runFourWide, it treats
// any vector count other than 1 or 2 as three, and any mode other than 0 or 1 as band-pass.
void TrwVCFLanes::runEightWide (int mode, int numVectors, Lane* lanes, int numSamples) noexcept
{
    switch (numVectors)
    {
        case 1:  runMode<1> (mode, lanes, numSamples); break;
        case 2:  runMode<2> (mode, lanes, numSamples); break;
        default: runMode<3> (mode, lanes, numSamples); break;
    }
}
