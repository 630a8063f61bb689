/*
 * Maps phase 0 to -1 and phase 0.5 to 0.
 */
#include "engine/LfoOscSaw.h"

namespace corvane::tav::dsp
{
float LfoOscSaw::getValue() const { return (float) (2.0 * phase - 1.0); }
} // namespace corvane::tav::dsp
