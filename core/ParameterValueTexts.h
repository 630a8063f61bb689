#pragma once

#include <juce_core/juce_core.h>

#include <array>

class Lyrn2AudioProcessor;

/** Value texts and text-to-value functions of the host parameters. */
namespace ParameterValueTexts
{
/** Tempo-sync division names shared by the layer LFO and the phaser. */
extern const std::array<const char*, 16> rateDivisionNames;

/** Beats of each division, as the layer LFO counts them. */
extern const std::array<double, 16> rateDivisionBeats;

/** %.6g of x, the general number form used by the texts. */
juce::String generalForm (double x);

juce::String decibelText (float value, int maximumLength);
float decibelFromText (const juce::String& text);
juce::String panText (float value, int maximumLength);
juce::String lfoFadeInText (float value, int maximumLength);
juce::String cutoffText (float value, int maximumLength);
juce::String envelopeTimeText (float value, int maximumLength);
juce::String eqGainText (float value, int maximumLength);
juce::String lowCrossoverText (float value, int maximumLength);
juce::String highCrossoverText (float value, int maximumLength);
juce::String wowRateText (float value, int maximumLength);
juce::String flutterRateText (float value, int maximumLength);
juce::String percentText (float value, int maximumLength);
float phaserRateFromText (const juce::String& text);

/** The layer LFO rate: hertz when free, a division name when synchronised. */
juce::String lfoRateText (float value, bool synchronised);

/** The phaser rate: hertz when free, a division name when synchronised. */
juce::String phaserRateText (float value, bool synchronised, const std::array<juce::String, 16>& divisionNames);

/** Division index of a synchronised layer LFO rate (0..15). */
int lfoRateDivisionIndex (float value) noexcept;

/** Division index of a synchronised phaser rate (0..15). */
int phaserRateDivisionIndex (float value) noexcept;

/** Value text of a choice: the named values, then the fallback for any other value. */
std::function<juce::String (int, int)> makeChoiceText (juce::StringArray names, juce::String fallback);

/** EnsembleVoices: "2", "4", "6", "8", else 2 * value + 2. */
juce::String ensembleVoicesText (int value, int maximumLength);

/** Value text of a layer's LFORate: reads that layer's LFO sync switch. */
struct LfoRateText
{
    const Lyrn2AudioProcessor* processor;
    int layer;
    juce::String operator() (float value, int maximumLength) const;
};

/** Value text of PhaserRate: reads the phaser's sync switch. */
struct PhaserRateText
{
    explicit PhaserRateText (const Lyrn2AudioProcessor* processorToRead);

    const Lyrn2AudioProcessor* processor;
    std::array<juce::String, 16> divisionNames;
    juce::String operator() (float value, int maximumLength) const;
};
} // namespace ParameterValueTexts
