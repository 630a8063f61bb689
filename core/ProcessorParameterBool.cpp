/*
 * Implements the blockable bool parameter. The constructor puts default text conversions in place
 * of null ones. setValue turns the host's normalised value into exactly 0 or 1 and then calls
 * valueChanged, and the text methods split at 0.5.
 */
#include "core/ProcessorParameterBool.h"

namespace corvane
{
namespace
{
// Tries the on and off words case-insensitively, then falls back to the leading integer: "YES"
// gives true, "2" gives true, and "0" or "maybe" gives false.
bool boolFromText (const juce::String& text)
{
    const auto lower = text.toLowerCase();

    for (auto* on : { "on", "yes", "true" })
        if (lower == on)
            return true;

    for (auto* off : { "off", "no", "false" })
        if (lower == off)
            return false;

    return text.getIntValue() != 0;
}
} // namespace

ProcessorParameterBool::ProcessorParameterBool (const juce::String& id, const juce::String& name, bool defaultValue,
                                                const juce::String& labelToUse,
                                                ValueToText valueToText, TextToValue textToValue)
    : juce::RangedAudioParameter (juce::ParameterID { id, 1 }, name),
      value (defaultValue ? 1.0f : 0.0f),
      valueDefault (defaultValue ? 1.0f : 0.0f),
      label (labelToUse),
      stringFromBool (valueToText != nullptr ? std::move (valueToText)
                                             : ValueToText ([] (bool v, int) { return juce::String (v ? "On" : "Off"); })),
      boolFromString (textToValue != nullptr ? std::move (textToValue) : TextToValue (boolFromText))
{
}

float ProcessorParameterBool::getValue() const         { return value.load(); }
float ProcessorParameterBool::getDefaultValue() const  { return valueDefault; }
void ProcessorParameterBool::valueChanged (bool)       {}

// Clamps, scales and snaps to the interval of 1, so 0.7 becomes 1, 0.3 becomes 0, and 1.4 is first
// clamped to 1. A blocked parameter returns before the store, so valueChanged is not called.
void ProcessorParameterBool::setValue (float newValue)
{
    if (isBlocked())
        return;

    // Unlike the JUCE class, store only 0 or 1.
    value = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, newValue)));
    valueChanged (get());
}

juce::String ProcessorParameterBool::getText (float normalisedValue, int maximumLength) const
{
    return stringFromBool (normalisedValue >= 0.5f, maximumLength);
}

float ProcessorParameterBool::getValueForText (const juce::String& text) const
{
    return boolFromString (text) ? 1.0f : 0.0f;
}
} // namespace corvane
