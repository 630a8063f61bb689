/*
 * Declares the bool parameter: a float atomic holding 0 or 1, which get() and the conversion
 * operator read as a bool. Two std::function members do the text conversions, and subclasses
 * override the protected valueChanged hook to act on each accepted setValue.
 */
#pragma once

#include "core/ForkSafe.h"
#include "core/ProcessorParameterBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace corvane
{
/** A bool host parameter that behaves as juce::AudioParameterBool, can be
    blocked, and always stores exactly 0 or 1. */
class ProcessorParameterBool : public juce::RangedAudioParameter,
                               public ProcessorParameterBase,
                               public ForkSafe
{
public:
    using ValueToText = std::function<juce::String (bool, int)>;
    using TextToValue = std::function<bool (const juce::String&)>;

    ProcessorParameterBool (const juce::String& id, const juce::String& name, bool defaultValue,
                            const juce::String& label, ValueToText valueToText, TextToValue textToValue);

    ~ProcessorParameterBool() override = default;

    // Tests against 0.5, the same split getText uses, though setValue only ever stores 0 or 1.
    bool get() const noexcept { return value.load() >= 0.5f; }
    operator bool() const noexcept { return get(); }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    juce::String getLabel() const override { return label; }

protected:
    virtual void valueChanged (bool newValue);

private:
    // The interval of 1 is what makes snapToLegalValue in setValue yield only 0 or 1.
    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value;
    // Already normalised, since for this range the plain and normalised values coincide.
    const float valueDefault;
    const juce::String label;
    // Never null once constructed, because the constructor substitutes a default for a null one.
    ValueToText stringFromBool;
    TextToValue boolFromString;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorParameterBool)
};
} // namespace corvane
