#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace corvane
{
/** Mirrors a juce::Value into an atomic float that the audio thread reads
    without a lock. The owner refers value to what it wants mirrored and
    registers this object as its listener. */
class AtomicValueListener : public juce::Value::Listener
{
public:
    AtomicValueListener() = default;

    void valueChanged (juce::Value& changedValue) override;

    float get() const noexcept { return current.load (std::memory_order_relaxed); }

    std::atomic<float> current { 0.0f };
    juce::Value value;
};
} // namespace corvane
