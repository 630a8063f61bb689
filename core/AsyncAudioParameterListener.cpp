/*
 * attach drops any earlier parameter, registers, stores the current value and calls back at once.
 * Each change is converted from normalised to the parameter's units and stored in the atomic. Off
 * the message thread, or inside an audio callback, it only triggers the polled update; otherwise
 * it calls back directly. The destructor detaches before cancelling, so no trigger can follow the
 * cancel.
 */
#include "core/AsyncAudioParameterListener.h"

#include "core/AudioThread.h"
#include "core/ProcessorParameterBase.h"

#include <cmath>

namespace corvane
{
AsyncAudioParameterListener::~AsyncAudioParameterListener()
{
    detach();
    update.cancel();
}

void AsyncAudioParameterListener::detach()
{
    if (parameter != nullptr)
        parameter->removeListener (this);

    parameter = nullptr;
    blockable = nullptr;
}

void AsyncAudioParameterListener::attach (juce::RangedAudioParameter& parameterToFollow,
                                          std::function<void (float)> callbackToUse)
{
    jassert (callbackToUse != nullptr);

    detach();
    parameter = &parameterToFollow;
    blockable = dynamic_cast<ProcessorParameterBase*> (parameter);
    // With a step of exactly 1, stored values are rounded: a 0 to 10 range at normalised 0.47
    // gives 4.7, stored as 5.
    integral = parameter->getNormalisableRange().interval == 1.0f;
    parameter->addListener (this);
    store (parameter->getValue());

    callback = std::move (callbackToUse);
    callback (getValue());
}

void AsyncAudioParameterListener::store (float normalised)
{
    // Normalised values outside 0 to 1 are clamped first.
    auto x = parameter->getNormalisableRange().convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));

    if (integral)
        x = std::round (x);

    value->store (x, std::memory_order_relaxed);
}

void AsyncAudioParameterListener::parameterValueChanged (int, float newValue)
{
    // A change to a blocked parameter is neither stored nor reported.
    if (parameter == nullptr || (blockable != nullptr && blockable->isBlocked()))
        return;

    store (newValue);

    // Neither test takes a lock (asking the message manager would).
    if (! AudioThread::isCurrent() && update.isOnMessageThread())
        handleAsyncUpdate();
    else
        update.trigger();
}

void AsyncAudioParameterListener::parameterGestureChanged (int, bool) {}

void AsyncAudioParameterListener::handleAsyncUpdate()
{
    if (callback)
        callback (getValue());
}
} // namespace corvane
