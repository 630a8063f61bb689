/*
 * Declares the float parameter: an atomic float in real units, read by get() and the conversion
 * operator. The range is used for every conversion to and from 0..1, and two functions handle the
 * text. A protected valueChanged hook is called after each accepted setValue.
 */
#pragma once

#include "core/ForkSafe.h"
#include "core/ProcessorParameterBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace corvane
{
/** A float host parameter that behaves as juce::AudioParameterFloat and can be blocked. */
class ProcessorParameterFloat : public juce::RangedAudioParameter,
                                public ProcessorParameterBase,
                                public ForkSafe
{
public:
    using ValueToText = std::function<juce::String (float, int)>;
    using TextToValue = std::function<float (const juce::String&)>;

    // Null text functions are replaced with defaults: the number of decimals comes from the range
    // interval, and parsing reads the leading number.
    ProcessorParameterFloat (const juce::String& id, const juce::String& name,
                             juce::NormalisableRange<float> range, float defaultValue,
                             const juce::String& label, juce::AudioProcessorParameter::Category category,
                             ValueToText valueToText, TextToValue textToValue);

    /** Range min..max with interval 0.01, linear, no label, standard texts. */
    ProcessorParameterFloat (const juce::String& id, const juce::String& name,
                             float minValue, float maxValue, float defaultValue);

    ~ProcessorParameterFloat() override = default;

    // Returns the value in the range's own units, not normalised.
    float get() const noexcept { return value.load(); }
    operator float() const noexcept { return get(); }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    juce::String getLabel() const override { return label; }
    Category getCategory() const override { return category; }

protected:
    // Called on the thread that calls setValue, after the new value is stored, and never while the
    // parameter is blocked.
    virtual void valueChanged (float newValue);

private:
    juce::NormalisableRange<float> range;
    std::atomic<float> value;
    // Kept in real units; getDefaultValue normalises it on each call.
    const float valueDefault;
    const juce::String label;
    const Category category;
    ValueToText stringFromValue;
    TextToValue valueFromString;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorParameterFloat)
};
} // namespace corvane
