/*
 * Declares the integer parameter: a float atomic holding a whole number, which get() and the
 * conversion operator cast to int. The range is built with clamping and rounding functions, and
 * two functions handle the text. A protected valueChanged hook is called after each accepted
 * setValue.
 */
#pragma once

#include "core/ForkSafe.h"
#include "core/ProcessorParameterBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace corvane
{
/** An integer host parameter that behaves as juce::AudioParameterInt, can be
    blocked, and reports itself discrete. Choices are int parameters whose
    value text names each value. */
class ProcessorParameterInt : public juce::RangedAudioParameter,
                              public ProcessorParameterBase,
                              public ForkSafe
{
public:
    using ValueToText = std::function<juce::String (int, int)>;
    using TextToValue = std::function<int (const juce::String&)>;

    ProcessorParameterInt (const juce::String& id, const juce::String& name,
                           int minValue, int maxValue, int defaultValue,
                           const juce::String& label, ValueToText valueToText, TextToValue textToValue);

    ~ProcessorParameterInt() override = default;

    // The cast is exact because setValue and the constructor store only whole numbers.
    int get() const noexcept { return (int) value.load(); }
    operator int() const noexcept { return get(); }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    juce::String getLabel() const override { return label; }

protected:
    // Receives the whole number after the store; it is not called while the parameter is blocked.
    virtual void valueChanged (int newValue);

private:
    // Must stay declared before defaultValue, which the constructor computes from it.
    const juce::NormalisableRange<float> range;
    std::atomic<float> value;
    // Held normalised, unlike value, which is in the range's units.
    const float defaultValue;
    const juce::String label;
    ValueToText stringFromInt;
    TextToValue intFromString;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorParameterInt)
};
} // namespace corvane
