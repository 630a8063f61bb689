#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace corvane
{
/** A juce::Timer whose tick is a callback; the timer stops when the callback
    returns true (or when there is none). Message thread only. */
class Timer : public juce::Timer
{
public:
    Timer() = default;
    ~Timer() override;

    void timerCallback() override;

    std::function<bool()> callback;
};
} // namespace corvane
