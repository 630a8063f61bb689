/*
 * Queries processor support for AVX, AVX2 and AVX-512 F plus DQ once, into a function-local static
 * that the namespace-scope reference forces during static initialisation; the three accessors then
 * only read the stored flags.
 */
#include "engine/CpuFeatures.h"

namespace
{
struct Features
{
    Features() noexcept
    {
        __builtin_cpu_init();
        avx = __builtin_cpu_supports ("avx") != 0;
        avx2 = __builtin_cpu_supports ("avx2") != 0;
        avx512 = __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512dq") != 0;
    }

    bool avx, avx2, avx512;
};

const Features& features() noexcept
{
    static const Features known;
    return known;
}

const Features& knownAtStart = features();
} // namespace

bool CpuFeatures::avx() noexcept  { return features().avx; }
bool CpuFeatures::avx2() noexcept { return features().avx2; }
bool CpuFeatures::avx512() noexcept { return features().avx512; }
