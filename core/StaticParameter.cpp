/*
 * Mirrors a host parameter without smoothing. attach records whether the host parameter is of the
 * int or bool kind. parameterValueChanged converts the value, rounds it when integral, sets the
 * target and raises callbackPending. update runs onChange with the next value when the value
 * changed or a callback is pending, then clears the flag; resynchronise is just update.
 */
#include "core/StaticParameter.h"

#include "core/ProcessorParameterBool.h"
#include "core/ProcessorParameterInt.h"

#include <cmath>

namespace corvane
{
void StaticParameter::attach (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
{
    Parameter::attach (tree, parameterID);

    auto* host = getHostParameter();
    integral = dynamic_cast<ProcessorParameterInt*> (host) != nullptr
            || dynamic_cast<ProcessorParameterBool*> (host) != nullptr;
}

void StaticParameter::parameterValueChanged (int, float newValue)
{
    // While detached or blocked, a change is dropped entirely: no target is set and no callback is
    // queued.
    if (getHostParameter() == nullptr || isHostParameterBlocked())
        return;

    auto x = convertFromNormalised (newValue);

    if (integral)
        x = std::round (x); // half away from zero

    setTarget (x);
    callbackPending.store (true, std::memory_order_release);
    deliverChange();
}

void StaticParameter::update (float)
{
    if (! isChanged() && ! callbackPending.load (std::memory_order_acquire))
        return;

    if (onChange)
        onChange (getNextValue());

    callbackPending.store (false, std::memory_order_release);
}

void StaticParameter::resynchronise (float numSamples)
{
    update (numSamples);
}
} // namespace corvane
