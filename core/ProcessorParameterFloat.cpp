/*
 * Implements the blockable float parameter. The value is kept in real units and normalised on each
 * read, and setValue maps the host's 0..1 value back through the range. Both text methods go
 * through the range before calling the two conversion functions, which the constructor fills with
 * defaults when given null.
 */
#include "core/ProcessorParameterFloat.h"

#include "core/NumberText.h"

namespace corvane
{
namespace
{
// Counts the decimals the interval needs. For 0.01, 1e7 × 0.01 = 100000, and stripping five
// trailing zeros leaves places 2. 0.25 also gives 2, a whole interval such as 1 gives 0, and
// interval 0 keeps the full 7.
int decimalPlacesForInterval (float interval)
{
    int places = 7;

    if (interval != 0.0f)
    {
        if (juce::approximatelyEqual (std::abs (interval - std::floor (interval)), 0.0f))
            return 0;

        auto v = std::abs (juce::roundToInt (interval * std::pow (10, places)));

        while ((v % 10) == 0 && places > 0)
        {
            --places;
            v /= 10;
        }
    }

    return places;
}
} // namespace

ProcessorParameterFloat::ProcessorParameterFloat (const juce::String& id, const juce::String& name,
                                                  juce::NormalisableRange<float> r, float defaultValue,
                                                  const juce::String& labelToUse, Category categoryToUse,
                                                  ValueToText valueToText, TextToValue textToValue)
    : juce::RangedAudioParameter (juce::ParameterID { id, 1 }, name),
      range (std::move (r)),
      value (defaultValue),
      valueDefault (defaultValue),
      label (labelToUse),
      category (categoryToUse),
      stringFromValue (std::move (valueToText)),
      valueFromString (std::move (textToValue))
{
    if (stringFromValue == nullptr)
    {
        const auto places = decimalPlacesForInterval (range.interval);
        stringFromValue = [places] (float v, int length)
        {
            // As juce::String (v, places) writes it, in any locale.
            const auto text = places > 0 ? corvane::formatFixed (v, places) : corvane::formatGeneral (v, 6);
            // Truncates to the host's maximum length only when that length is positive.
            return length > 0 ? text.substring (0, length) : text;
        };
    }

    if (valueFromString == nullptr)
        valueFromString = [] (const juce::String& text) { return (float) corvane::readLeadingNumber (text); };
}

// Interval 0.01 gives two decimal places in the default text.
ProcessorParameterFloat::ProcessorParameterFloat (const juce::String& id, const juce::String& name,
                                                  float minValue, float maxValue, float defaultValue)
    : ProcessorParameterFloat (id, name, { minValue, maxValue, 0.01f }, defaultValue,
                               {}, juce::AudioProcessorParameter::genericParameter, nullptr, nullptr)
{
}

float ProcessorParameterFloat::getValue() const           { return convertTo0to1 (value.load()); }
float ProcessorParameterFloat::getDefaultValue() const    { return convertTo0to1 (valueDefault); }
// Takes the base class's default step count, not the one RangedAudioParameter derives from the
// range interval.
int ProcessorParameterFloat::getNumSteps() const          { return juce::AudioProcessorParameterWithID::getNumSteps(); }
void ProcessorParameterFloat::valueChanged (float)        {}

void ProcessorParameterFloat::setValue (float newValue)
{
    if (isBlocked())
        return;

    // convertFrom0to1 maps through the range and snaps to its interval: with 0..10 in steps of
    // 0.01, an input of 0.12345 stores 1.23.
    value = convertFrom0to1 (newValue);
    valueChanged (get());
}

juce::String ProcessorParameterFloat::getText (float normalisedValue, int maximumLength) const
{
    return stringFromValue (convertFrom0to1 (normalisedValue), maximumLength);
}

float ProcessorParameterFloat::getValueForText (const juce::String& text) const
{
    return convertTo0to1 (valueFromString (text));
}
} // namespace corvane
