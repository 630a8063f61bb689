#pragma once

#include "engine/LfoOscInterface.h"

namespace corvane::tav::dsp
{
/** Sine from one cubic per quarter cycle (no library call per sample). */
class LfoOscSin final : public LfoOscInterface
{
public:
    float getValue() const override;
};
} // namespace corvane::tav::dsp
