/*
 * Switches at phase 0.5; exactly 0.5 already gives -1.
 */
#include "engine/LfoOscSquare.h"

namespace corvane::tav::dsp
{
float LfoOscSquare::getValue() const { return phase < 0.5 ? 1.0f : -1.0f; }
} // namespace corvane::tav::dsp
