#pragma once

#include "core/RampedParameter.h"

namespace corvane
{
/** A gliding mirror whose steps reach the unit's callback, one per processing
    call: a change queues the mirror, and while its glide runs every update
    queues it again for the next call. Without a callback the unit's reads step
    the glide and the mirror only rides the queues. */
class RampedQueueableParameter : public RampedParameter
{
public:
    RampedQueueableParameter() = default;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void attach (juce::AudioProcessorValueTreeState& tree, const juce::String& id) override;
    void update (float numSamples) override;

protected:
    void resynchronise (float numSamples) override;
    void resumeRamp() override;
};
} // namespace corvane
