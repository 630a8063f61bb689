#include "engine/LfoOscSin.h"

namespace corvane::tav::dsp
{
namespace
{
// Meets the sine at u = 0 (value 0, slope 2 pi) and u = 0.25 (value 1, slope 0).
inline double quarter (double u) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double c2 = -2.26548245743669;   // 48 - 16 pi
    constexpr double c3 = -27.46903508512662;  // 32 pi - 128
    return u * (twoPi + u * (c2 + u * c3));
}
} // namespace

float LfoOscSin::getValue() const
{
    const double t = phase;

    if (t < 0.25) return (float) quarter (t);
    if (t < 0.5)  return (float) quarter (0.5 - t);
    if (t < 0.75) return (float) -quarter (t - 0.5);
    return (float) -quarter (1.0 - t);
}
} // namespace corvane::tav::dsp
