/*
 * Same switch point as the square, with 0 instead of -1.
 */
#include "engine/LfoOscUnipolarSqr.h"

namespace corvane::tav::dsp
{
float LfoOscUnipolarSqr::getValue() const { return phase < 0.5 ? 1.0f : 0.0f; }
} // namespace corvane::tav::dsp
