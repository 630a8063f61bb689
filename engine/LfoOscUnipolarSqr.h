#pragma once

#include "engine/LfoOscInterface.h"

namespace corvane::tav::dsp
{
/** 1 in the first half of the cycle, 0 in the second. */
class LfoOscUnipolarSqr final : public LfoOscInterface
{
public:
    float getValue() const override;
};
} // namespace corvane::tav::dsp
