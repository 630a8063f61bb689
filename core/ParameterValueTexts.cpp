/*
 * Turns parameter values into the texts shown for them, and two kinds of text back into values,
 * mostly by scaling the value, printing it in the %.6g general form and cutting it to a fixed
 * number of characters before the unit. The rate texts read a sync switch from the processor at
 * call time, so one value shows hertz or a division name; the shared tables are indexed by the
 * division index functions.
 */
#include "core/ParameterValueTexts.h"

#include "core/Lyrn2AudioProcessor.h"
#include "core/NumberText.h"

#include <cmath>

namespace ParameterValueTexts
{
const std::array<const char*, 16> rateDivisionNames {
    "16/4", "12/4", "8/4", "7/4", "6/4", "5/4", "4/4", "3/4",
    "2/4", "3/8", "1/4", "3/16", "1/8", "1/8T", "1/16", "1/32"
};

const std::array<double, 16> rateDivisionBeats {
    16.0, 12.0, 8.0, 7.0, 6.0, 5.0, 4.0, 3.0,
    2.0, 1.5, 1.0, 0.75, 0.5, 1.0 / 3.0, 0.25, 0.125
};

juce::String generalForm (double x)
{
    return corvane::formatGeneral (x, 6);
}

namespace
{
juce::String firstCharacters (const juce::String& text, int n)
{
    // A negative length gives an empty text.
    return text.substring (0, juce::jmax (0, n));
}

// The framework's string-to-double reading: leading blanks, sign, digits,
// point, exponent, "inf" and "nan"; no number gives 0.
double readNumber (const juce::String& text)
{
    return corvane::readLeadingNumber (text);
}
} // namespace

juce::String decibelText (float value, int maximumLength)
{
    // A value of 1 gives 0 and "+0.00 dB"; 2 gives "+6.02 dB"; 0 gives a log of minus infinity and
    // so "-INF".
    const double d = (double) std::log (value) * 8.685889638065035;

    juce::String number;

    if (d <= -100.0 || std::isnan (d))
    {
        number = "-INF";
    }
    else
    {
        // Only the plus is added, because the fixed form already writes the minus.
        number = (d >= 0.0 ? "+" : "") + corvane::formatFixed (d, 2);
    }

    // The length limit cuts the number alone: "+6.02" with a limit of 3 gives "+6. dB".
    return firstCharacters (number, maximumLength) + " dB";
}

float decibelFromText (const juce::String& text)
{
    // Every 'd' and 'B' character is removed wherever it stands.
    const auto cleaned = text.removeCharacters ("dB");
    const double d = readNumber (cleaned);
    // The factor is the reciprocal of decibelText's, so "+6.02 dB" reads back to about 2.
    return (float) std::exp (d * 0.11512925464970229);
}

juce::String panText (float value, int)
{
    const float a = (float) (((double) value - 0.5) * 2.0);
    const float b = a * 63.0f;
    // The cast truncates toward zero: 0 gives "-63", 0.5 gives "0", 1 gives "63".
    return juce::String ((int) b);
}

juce::String lfoFadeInText (float value, int)
{
    const float t = value * 60.0f / 120.0f;
    return firstCharacters (generalForm (t), 5) + " s";
}

juce::String cutoffText (float value, int)
{
    auto s = firstCharacters (generalForm (value), 5);

    if (s.containsChar ('.'))
        s = s.upToFirstOccurrenceOf (".", false, false);

    return s + " Hz";
}

juce::String envelopeTimeText (float value, int)
{
    float p = value;

    // Six multiplications leave p as the seventh power: 0.5 gives 0.0078125, times 24.1 is
    // 0.188281, shown as "0.188 s"; 1 gives "24.1 s".
    for (int i = 0; i < 6; ++i)
        p *= value;

    const float t = (float) ((double) p * 24.1);
    return firstCharacters (generalForm (t), 5) + " s";
}

juce::String eqGainText (float value, int)
{
    return firstCharacters (generalForm (value), 5) + " db";
}

juce::String lowCrossoverText (float value, int)
{
    const float q = value * value;
    const double f = (double) q * 1570.0 + 30.0;
    // 0.5 gives 0.25 x 1570 + 30 = 422.5, cut to "422Hz"; 0 gives "30Hz".
    return firstCharacters (generalForm (f), 3) + "Hz";
}

juce::String highCrossoverText (float value, int)
{
    const float q = value * value;
    const double f = ((double) q * 15.0 + 1.0) * 1000.0;
    // 0.5 gives (0.25 x 15 + 1) x 1000 = 4750, shown as "4750Hz".
    return firstCharacters (generalForm (f), 4) + "Hz";
}

juce::String wowRateText (float value, int)
{
    const float f = value * 3.9f + 0.1f;
    return firstCharacters (generalForm (f), 5) + " Hz";
}

juce::String flutterRateText (float value, int)
{
    const float f = value * 60.0f + 10.0f;
    return firstCharacters (generalForm (f), 5) + " Hz";
}

juce::String percentText (float value, int)
{
    const float f = value * 100.0f;
    // 0.5 gives "50%"; 0.123 gives "12.3%".
    return firstCharacters (generalForm (f), 4) + "%";
}

float phaserRateFromText (const juce::String& text)
{
    const auto v = (float) readNumber (text);

    // A NaN read, such as from "nan", gives 0 rather than passing through the clamp.
    if (std::isnan (v))
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, v);
}

int lfoRateDivisionIndex (float value) noexcept
{
    // The cast truncates, so 0.125 gives 0 and 10 gives 15; values below or above fall to the ends
    // by the clamp.
    const auto index = (int) (((double) value - 0.125) * 15.0 / 9.875);
    return juce::jlimit (0, 15, index);
}

int phaserRateDivisionIndex (float value) noexcept
{
    const float x = value * 15.0f;
    // 0.4 gives 6, the name "3/4"; 1 gives 15.
    return juce::jlimit (0, 15, juce::roundToInt (x));
}

juce::String lfoRateText (float value, bool synchronised)
{
    if (! synchronised)
        return generalForm (value) + " Hz";

    return rateDivisionNames[(size_t) lfoRateDivisionIndex (value)];
}

juce::String phaserRateText (float value, bool synchronised, const std::array<juce::String, 16>& divisionNames)
{
    if (! synchronised)
    {
        // The clamp bounds the free rate: 0 shows "0.1 Hz", 1 shows "5 Hz".
        const float f = juce::jlimit (0.0f, 1.0f, value) * 4.9f + 0.1f;
        return firstCharacters (generalForm (f), 4) + " Hz";
    }

    return divisionNames[(size_t) phaserRateDivisionIndex (value)];
}

std::function<juce::String (int, int)> makeChoiceText (juce::StringArray names, juce::String fallback)
{
    return [names = std::move (names), fallback = std::move (fallback)] (int value, int) -> juce::String
    {
        // Any value outside 0 to size minus 1, negatives included, gives the fallback.
        if (juce::isPositiveAndBelow (value, names.size()))
            return names[value];

        return fallback;
    };
}

juce::String ensembleVoicesText (int value, int)
{
    return juce::String (2 * value + 2);
}

juce::String LfoRateText::operator() (float value, int) const
{
    // Without a processor the rate shows in hertz.
    return lfoRateText (value, processor != nullptr && processor->isLayerLfoSynchronised (layer));
}

PhaserRateText::PhaserRateText (const Lyrn2AudioProcessor* processorToRead)
    : processor (processorToRead)
{
    // The shared names are copied once into this object's own juce::String array, which each text
    // call passes on.
    for (size_t i = 0; i < divisionNames.size(); ++i)
        divisionNames[i] = rateDivisionNames[i];
}

juce::String PhaserRateText::operator() (float value, int) const
{
    return phaserRateText (value, processor != nullptr && processor->isPhaserSynchronised(), divisionNames);
}
} // namespace ParameterValueTexts
