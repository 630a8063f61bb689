#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace cdsp
{
/** Zero for a value whose exponent field is all zeros (zero or denormal) or all ones (Inf or NaN).
    Keeps recursive states free of denormal arithmetic, and stops a single bad sample from
    latching a filter at NaN forever. */
inline float flush (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    const auto exponent = bits & 0x7f800000u;
    return (exponent == 0u || exponent == 0x7f800000u) ? 0.0f : x;
}

inline double flush (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    const auto exponent = bits & 0x7ff0000000000000ull;
    return (exponent == 0u || exponent == 0x7ff0000000000000ull) ? 0.0 : x;
}

/** A frequency usable in a coefficient or phase formula: negative and NaN values become 0,
    anything above 1 GHz (infinity included) is held there so that phase steps stay finite. */
inline float sanitiseFrequency (float hz) noexcept
{
    if (! (hz >= 0.0f))
        return 0.0f;

    return hz < 1.0e9f ? hz : 1.0e9f;
}

/** exp (-2 pi f / fs), the pole of the family's one-pole filters, computed in double. */
inline float onePolePole (float hz, double inverseSampleRate) noexcept
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    return static_cast<float> (std::exp (-twoPi * static_cast<double> (hz) * inverseSampleRate));
}
} // namespace cdsp
