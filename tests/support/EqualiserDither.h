#pragma once

#include <cmath>

namespace lyrntest
{
/** The layer equaliser's dither, and what it allows a rendered figure.

    The equaliser adds to every sample x that it puts out

        2^(e + 62) * (s - (2^31 - 1)) * 5.5e-36,

    e being the exponent of x (2^(e - 1) <= |x| < 2^e) and s its noise seed
    (1 <= s < 2^32): at most 2^(e + 93) * 5.5e-36 = 5.45e-8 * 2^e, less than one
    float step of x (2^(e - 24) = 5.96e-8 * 2^e). Rounded to a float, a dithered
    sample so lies within one step of the undithered one: within 2^-23 of its
    magnitude. Silence leaves as the guard signal, s * 1.18e-17, below 5.07e-8.
    The seed comes from the instance's address: the dither differs between
    instances, and between runs of one test. */
struct EqualiserDither
{
    /** How far one dithered sample may lie from the undithered one, relative to it. */
    static constexpr double perSample = 0x1p-23;

    /** How far one float operation may round, relative to its result. */
    static constexpr double perOperation = 0x1p-24;

    /** The largest sample that silence leaves the equaliser as. */
    static constexpr double guard = 4294967296.0 * 1.18e-17;

    /** How far a figure may lie from its undithered value when it is a sum of
        dithered samples of one sign whose magnitudes add up to ditheredSum,
        scaled by gain after the equaliser, through `operations` float operations
        whose results are no larger than the figure. */
    static double tolerance (double ditheredSum, double gain, int operations, double figure)
    {
        return ditheredSum * gain * perSample + operations * perOperation * std::abs (figure);
    }
};
} // namespace lyrntest
