#pragma once

/** The wider instruction sets the processor and the system run, for the paths picked at run
    time. Each is worked out once, before any audio thread runs: the check reads the
    processor's features and whether the system saves the wide registers. */
struct CpuFeatures
{
    static bool avx() noexcept;
    static bool avx2() noexcept;
    static bool avx512() noexcept; // F and DQ: double vectors of eight with their masks
};
