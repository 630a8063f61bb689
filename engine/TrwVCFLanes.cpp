/*
 * Supplies the SSE2 vector operations that TrwVCFLanes::run is built on, and maps a runtime mode
 * and vector count onto run's compile-time instantiations. processMany calls runFourWide with a
 * mode of 0 to 2 and with 1 to 3 vectors. The default branches take band-pass and three vectors.
 * avx2Available decides whether processMany may choose the eight-wide path instead.
 */
#include "engine/TrwVCFLanes.h"

#include "engine/CpuFeatures.h"

#include <emmintrin.h>

namespace
{
/** SSE2: four lanes per vector. */
struct FourWide
{
    using Vec = __m128;
    using Int = __m128i;
    static constexpr int width = 4;

    static Vec load (const float* p) noexcept                     { return _mm_loadu_ps (p); }
    static void store (float* p, Vec a) noexcept                  { _mm_storeu_ps (p, a); }
    static Int loadi (const std::uint32_t* p) noexcept            { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); }
    static void storei (std::uint32_t* p, Int a) noexcept         { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), a); }
    static Vec set1 (float x) noexcept                             { return _mm_set1_ps (x); }
    static Int set1i (int x) noexcept                             { return _mm_set1_epi32 (x); }
    static Vec zero() noexcept                                    { return _mm_setzero_ps(); }
    static Vec add (Vec a, Vec b) noexcept                        { return _mm_add_ps (a, b); }
    static Vec sub (Vec a, Vec b) noexcept                        { return _mm_sub_ps (a, b); }
    static Vec mul (Vec a, Vec b) noexcept                        { return _mm_mul_ps (a, b); }
    // SSE min and max return the second operand when either operand is NaN. run puts the filter
    // value second, so a NaN band passes through, as it does with std::clamp.
    static Vec min (Vec a, Vec b) noexcept                        { return _mm_min_ps (a, b); }
    static Vec max (Vec a, Vec b) noexcept                        { return _mm_max_ps (a, b); }
    static Int addi (Int a, Int b) noexcept                       { return _mm_add_epi32 (a, b); }
    static Int andi (Int a, Int b) noexcept                       { return _mm_and_si128 (a, b); }
    static Int ori (Int a, Int b) noexcept                        { return _mm_or_si128 (a, b); }
    static Vec asFloat (Int a) noexcept                           { return _mm_castsi128_ps (a); }

    /** The low 32 bits of each lane's product (SSE2 has no 32-bit multiply). */
    static Int mulLow (Int a, Int b) noexcept
    {
        // mul_epu32 multiplies lanes 0 and 2 into 64-bit products, and the shifted copy does the
        // same for lanes 1 and 3. Each shuffle gathers the low 32 bits of its two products, and
        // the unpack interleaves them back into lane order. Those low bits are the wrapped 32-bit
        // product, the same as the scalar noise step.
        const __m128i even = _mm_mul_epu32 (a, b);
        const __m128i odd = _mm_mul_epu32 (_mm_srli_epi64 (a, 32), _mm_srli_epi64 (b, 32));
        return _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 2, 0)),
                                   _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 2, 0)));
    }

    // Turns four lanes' rows of four samples into four vectors of one sample each, and back again.
    static void transpose (Vec* r) noexcept                       { _MM_TRANSPOSE4_PS (r[0], r[1], r[2], r[3]); }
};

template <int numVectors>
void runMode (int mode, TrwVCFLanes::Lane* lanes, int numSamples) noexcept
{
    switch (mode)
    {
        case 0:  TrwVCFLanes::run<FourWide, 0, numVectors> (lanes, numSamples); break;
        case 1:  TrwVCFLanes::run<FourWide, 1, numVectors> (lanes, numSamples); break;
        default: TrwVCFLanes::run<FourWide, 2, numVectors> (lanes, numSamples); break;
    }
}
} // namespace

void TrwVCFLanes::runFourWide (int mode, int numVectors, Lane* lanes, int numSamples) noexcept
{
    switch (numVectors)
    {
        case 1:  runMode<1> (mode, lanes, numSamples); break;
        case 2:  runMode<2> (mode, lanes, numSamples); break;
        default: runMode<3> (mode, lanes, numSamples); break;
    }
}

bool TrwVCFLanes::avx2Available() noexcept
{
    return CpuFeatures::avx2();
}
