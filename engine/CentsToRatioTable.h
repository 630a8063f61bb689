#pragma once

/** Frequency ratios 2^(c/1200) for whole cents c from -9600 to 9599, addressed
    through the centre: table[c]. Lookups truncate toward zero.

    The values are built once, on first use, under the C++ static-initialisation
    guard, so instances on parallel host threads share one read-only table. */
class CentsToRatioTable
{
public:
    static constexpr int lowest = -9600;
    static constexpr int highest = 9599;
    static constexpr int size = highest - lowest + 1;

    /** cents must lie within lowest..highest. */
    float operator[] (int cents) const noexcept { return centre()[cents]; }

    /** Truncates toward zero, then looks up. */
    float atCents (float cents) const noexcept { return centre()[static_cast<int> (cents)]; }

    /** Pointer to the entry for 0 cents; hot loops fetch it once per block. */
    static const float* centre() noexcept;

    /** 2^(cents/1200) for any cents, whole or not: linear between the two whole
        cents around it, within 1e-4 cent of the exact ratio (truncating to whole
        cents lost detunes and tunings of a fraction of a cent, and a value such
        as 2.9999998 played a whole cent flat). Outside lowest..highest, the
        nearest end; NaN gives the lowest. centre is centre(). */
    static float interpolate (const float* centre, float cents) noexcept
    {
        const float c = cents >= static_cast<float> (lowest) ? (cents < static_cast<float> (highest) ? cents : static_cast<float> (highest))
                                                               : static_cast<float> (lowest);
        int k = static_cast<int> (c);
        k -= static_cast<float> (k) > c ? 1 : 0; // floor
        k -= k == highest ? 1 : 0;
        const float fraction = c - static_cast<float> (k);
        return centre[k] + fraction * (centre[k + 1] - centre[k]);
    }

    /** out[i] = interpolate (centre, cents[i]) for i < n, to the bit: eight at a time where
        the processor runs AVX2 and allowWide is on, else four at a time. */
    static void interpolateMany (const float* centre, const float* cents, float* out, int n, bool allowWide = true) noexcept;

    /** interpolateMany's whole runs of eight with AVX2; only where CpuFeatures::avx2().
        Returns how many it wrote (n rounded down to eights). */
    static int interpolateEightsAvx2 (const float* centre, const float* cents, float* out, int n) noexcept;
};

/** The instrument's shared table. */
inline constexpr CentsToRatioTable centsToRatioTable {};
