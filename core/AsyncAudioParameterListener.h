#pragma once

#include "core/ForkSafeBox.h"
#include "core/PolledUpdate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace corvane
{
class ProcessorParameterBase;

/** Follows one host parameter and calls a callback with its value (in the
    parameter's own units) on the message thread. Changes from other threads
    (host automation and mapped controllers on the audio thread) only set a
    flag, which the shared update timer picks up within about 30 ms: they are
    merged into one call with the latest value. Blocked parameters are ignored. */
class AsyncAudioParameterListener : public juce::AudioProcessorParameter::Listener
{
public:
    AsyncAudioParameterListener() = default;
    ~AsyncAudioParameterListener() override;

    /** Follows this parameter from now on and calls the callback at once. */
    void attach (juce::RangedAudioParameter& parameterToFollow, std::function<void (float)> callbackToUse);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    /** Calls the callback with the latest value (message thread). */
    void handleAsyncUpdate();

    float getValue() const noexcept { return value->load (std::memory_order_relaxed); }

private:
    void store (float normalised);
    void detach();

    std::function<void (float)> callback;
    juce::RangedAudioParameter* parameter = nullptr;
    ProcessorParameterBase* blockable = nullptr;
    ForkSafeBox<std::atomic<float>> value { 0.0f }; // the audio thread stores it
    bool integral = false;
    PolledUpdate update { [this] { handleAsyncUpdate(); } };

    JUCE_DECLARE_NON_COPYABLE (AsyncAudioParameterListener)
};
} // namespace corvane
