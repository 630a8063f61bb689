#include "core/RampedParameter.h"

namespace corvane
{
namespace
{
constexpr float defaultRampSeconds = 0.0001f;
constexpr float defaultRampSampleRate = 48000.0f;
constexpr std::int32_t defaultRampLength = 4;
} // namespace

void RampedParameter::attach (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
{
    Parameter::attach (tree, parameterID);

    if (getHostParameter() == nullptr)
        return;

    // Until the unit's next setSampleRate a glide takes four steps, whatever
    // rate the unit was built with.
    resetTo (defaultValue());
    rampSeconds = defaultRampSeconds;
    rampSampleRate = defaultRampSampleRate;
    rampLength = defaultRampLength;
    resetTo (presentValue());
}

void RampedParameter::parameterValueChanged (int, float newValue)
{
    if (getHostParameter() == nullptr || isHostParameterBlocked())
        return;

    setTarget (convertFromNormalised (newValue));
}

void RampedParameter::update (float)
{
    if ((isChanged() || getStepsLeft() > 0) && onChange)
        onChange (getNextValue());
}
} // namespace corvane
