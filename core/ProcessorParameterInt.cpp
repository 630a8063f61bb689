/*
 * Implements the blockable integer parameter over a float range whose own functions clamp and
 * round, so the stored value is always a whole number. setValue converts and calls valueChanged
 * unless blocked, and the text methods pass ints through the two conversion functions.
 */
#include "core/ProcessorParameterInt.h"

namespace corvane
{
namespace
{
// Maps linearly with clamps in both directions, plus a snap that rounds to the nearest whole
// value: for 0..4, an input of 0.6 maps to 2.4 and snaps to 2. Equal bounds would divide by zero
// in the reverse mapping.
juce::NormalisableRange<float> makeIntRange (int minValue, int maxValue)
{
    juce::NormalisableRange<float> r { (float) minValue, (float) maxValue,
        [] (float start, float end, float v) { return juce::jlimit (start, end, v * (end - start) + start); },
        [] (float start, float end, float v) { return juce::jlimit (0.0f, 1.0f, (v - start) / (end - start)); },
        [] (float start, float end, float v) { return (float) juce::roundToInt (juce::jlimit (start, end, v)); } };
    // The range's functions ignore the interval; it is set so that readers of the range see whole
    // steps.
    r.interval = 1.0f;
    return r;
}
} // namespace

ProcessorParameterInt::ProcessorParameterInt (const juce::String& id, const juce::String& name,
                                              int minValue, int maxValue, int defaultValueToUse,
                                              const juce::String& labelToUse,
                                              ValueToText valueToText, TextToValue textToValue)
    : juce::RangedAudioParameter (juce::ParameterID { id, 1 }, name),
      range (makeIntRange (minValue, maxValue)),
      value ((float) defaultValueToUse),
      defaultValue (convertTo0to1 ((float) defaultValueToUse)),
      label (labelToUse),
      stringFromInt (valueToText != nullptr ? std::move (valueToText)
                                            : ValueToText ([] (int v, int) { return juce::String (v); })),
      intFromString (textToValue != nullptr ? std::move (textToValue)
                                            : TextToValue ([] (const juce::String& t) { return t.getIntValue(); }))
{
    jassert (minValue < maxValue);
}

float ProcessorParameterInt::getValue() const          { return convertTo0to1 (value.load()); }
float ProcessorParameterInt::getDefaultValue() const   { return defaultValue; }
// A range of 0..4 gives 5 steps.
int ProcessorParameterInt::getNumSteps() const         { return ((int) range.getRange().getLength()) + 1; }
void ProcessorParameterInt::valueChanged (int)         {}

void ProcessorParameterInt::setValue (float newValue)
{
    if (isBlocked())
        return;

    value = convertFrom0to1 (newValue);
    valueChanged (get());
}

juce::String ProcessorParameterInt::getText (float normalisedValue, int maximumLength) const
{
    return stringFromInt ((int) convertFrom0to1 (normalisedValue), maximumLength);
}

float ProcessorParameterInt::getValueForText (const juce::String& text) const
{
    // Out-of-range numbers are clamped, so "9" on 0..4 gives 1; the default parse turns text
    // without a number into 0.
    return convertTo0to1 ((float) intFromString (text));
}
} // namespace corvane
