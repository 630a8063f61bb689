#pragma once

#include "core/Parameter.h"

namespace corvane
{
/** A mirror that glides linearly; the unit reads it one step per
    getNextValue() call. It is never queued. */
class RampedParameter : public Parameter
{
public:
    RampedParameter() = default;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void attach (juce::AudioProcessorValueTreeState& tree, const juce::String& id) override;
    void update (float numSamples) override;
};
} // namespace corvane
