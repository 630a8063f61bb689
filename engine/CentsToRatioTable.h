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
};

/** The instrument's shared table. */
inline constexpr CentsToRatioTable centsToRatioTable {};
