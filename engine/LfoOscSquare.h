#pragma once

#include "engine/LfoOscInterface.h"

namespace corvane::tav::dsp
{
/** +1 in the first half of the cycle, -1 in the second. */
class LfoOscSquare final : public LfoOscInterface
{
public:
    float getValue() const override;
};
} // namespace corvane::tav::dsp
