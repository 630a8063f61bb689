/*
 * Sends each glide step to onChange. A host change sets the target and delivers it, and each
 * update steps once and queues another ramp while steps remain. resynchronise updates only when a
 * change is pending.
 */
#include "core/RampedQueueableParameter.h"

namespace corvane
{
void RampedQueueableParameter::attach (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
{
    RampedParameter::attach (tree, parameterID);

    // Bound again: the unit hears of it once.
    if (hasHooks())
        queueChange();
}

void RampedQueueableParameter::parameterValueChanged (int, float newValue)
{
    if (getHostParameter() == nullptr || isHostParameterBlocked())
        return;

    setTarget (convertFromNormalised (newValue));
    deliverChange();
}

void RampedQueueableParameter::update (float)
{
    if (onChange)
        onChange (getNextValue());

    if (getStepsLeft() > 0)
        queueRamp();
}

void RampedQueueableParameter::resynchronise (float numSamples)
{
    if (isChanged())
        update (numSamples);
}

void RampedQueueableParameter::resumeRamp()
{
    if (getStepsLeft() > 0)
        queueRamp();
}
} // namespace corvane
