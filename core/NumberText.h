#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Numbers as text, the same in every locale. Hosts switch the process to the
    user's locale (setlocale, or the C++ global locale), where the decimal
    separator may be a comma; C's conversions and the standard streams follow
    it. Patch files, host state, presets and value texts always use a point,
    so every conversion of ours goes through here. Any thread. */
namespace corvane
{
/** The number a text holds: optional surrounding white space, an optional
    sign, then decimal digits with an optional point and exponent, or "inf"
    or "nan". Anything else, a comma included, is no number. */
std::optional<double> parseNumber (const juce::String& text);

/** The number a text starts with, read as JUCE's String::getDoubleValue
    reads it (leading blanks, a sign, digits with a point and exponent, "inf"
    or "nan"; the rest ignored; no number gives 0), but safe for any text:
    JUCE's reader overflows an int on a long exponent. Too large a magnitude
    gives infinity, too small zero. */
double readLeadingNumber (const juce::String& text);

/** JUCE's text form of a double, as its var and XML conversions write it in
    the classic locale ("1.0", "0.5", "1e-06"): files written before read the same. */
juce::String formatNumber (double value);

/** C's "%.<significantDigits>g". */
juce::String formatGeneral (double value, int significantDigits);

/** C's "%.<decimals>f". */
juce::String formatFixed (double value, int decimals);
} // namespace corvane
