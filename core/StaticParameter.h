#pragma once

#include "core/Parameter.h"

namespace corvane
{
/** A mirror without glide. Whole-number and switch parameters are made
    integral; the callback runs once per change: at once on the audio thread,
    otherwise at the unit's next processing call. */
class StaticParameter : public Parameter
{
public:
    StaticParameter() = default;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void attach (juce::AudioProcessorValueTreeState& tree, const juce::String& id) override;
    void update (float numSamples) override;

    bool isIntegral() const noexcept { return integral; }

protected:
    void resynchronise (float numSamples) override;

private:
    bool integral = false;
};
} // namespace corvane
