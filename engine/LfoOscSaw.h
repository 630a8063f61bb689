#pragma once

#include "engine/LfoOscInterface.h"

namespace corvane::tav::dsp
{
/** Rising ramp from -1 to 1. */
class LfoOscSaw final : public LfoOscInterface
{
public:
    float getValue() const override;
};
} // namespace corvane::tav::dsp
