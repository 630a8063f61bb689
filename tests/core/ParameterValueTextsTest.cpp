/*
 * Checks how parameters turn values into display text and back. EachParameterShowsItsValue follows
 * the host's path: each case gives a value in the parameter's own units, convertTo0to1 normalises
 * it, and getText formats it with a length limit of 1024, so nothing is cut. The other tests call
 * the ParameterValueTexts functions directly for dB parsing, tempo divisions, choice fallbacks and
 * length cutting. The last test shows that an LFO rate's text follows its own layer's sync switch.
 */
#include "core/Lyrn2AudioProcessor.h"
#include "core/ParameterValueTexts.h"

#include <gtest/gtest.h>

using namespace ParameterValueTexts;

namespace
{
struct TextCase
{
    const char* parameterID;
    // Plain units, not normalised. For example, LayerAWowSpeed 0.5 shows "2.05 Hz", which is 0.1 +
    // 0.5 × 3.9 on the 0.1 to 4 Hz span the cases show.
    float value;
    const char* text;
};

// Every parameter formats through its own host parameter, as a host would ask.
const TextCase textCases[] = {
    { "MasterGain", 0.68f, "-3.35 dB" },
    { "MasterGain", 1.0f, "+0.00 dB" },
    { "LayerALevel", 0.5f, "-6.02 dB" },
    { "LayerBLevel", 0.0f, "-INF dB" },
    { "LayerAPan", 0.0f, "-63" },
    { "LayerAPan", 0.25f, "-31" },
    { "LayerAPan", 0.5f, "0" },
    { "LayerAPan", 0.75f, "31" },
    { "LayerAPan", 1.0f, "63" },
    { "LayerAFilterCutoff", 20000.0f, "20000 Hz" },
    { "LayerAFilterCutoff", 20.0f, "20 Hz" },
    { "LayerAFilterCutoff", 155.123f, "155 Hz" },
    { "LayerAAmpEnvelopeRelease", 1.0f, "24.1 s" },
    { "LayerAAmpEnvelopeDecay", 0.5f, "0.188 s" },
    { "LayerAFilterEnvelopeAttack", 0.3f, "0.005 s" },
    { "LayerAAmpEnvelopeDecay", 0.0f, "0 s" },
    { "LayerAAmpEnvelopeDecay", 0.1f, "2.41e s" }, // exponent notation, cut to five characters
    { "LayerAEQLowCrossover", (float) 0.485, "399Hz" },
    { "LayerAEQHighCrossover", (float) 0.4472, "3999Hz" },
    { "LayerAEQLowGain", -6.0f, "-6 db" },
    { "LayerAEQMidGain", 1.23456f, "1.234 db" },
    { "LayerAWowSpeed", 0.0f, "0.1 Hz" },
    { "LayerAWowSpeed", 0.5f, "2.05 Hz" },
    { "LayerAWowSpeed", 1.0f, "4 Hz" },
    { "LayerAFlutterSpeed", 0.0f, "10 Hz" },
    { "LayerAFlutterSpeed", 1.0f, "70 Hz" },
    { "EnsembleMix", 0.5f, "50%" },
    { "ReverbMix", 1.0f, "100%" },
    { "ReverbMix", 0.123f, "12.3%" },
    { "LayerALFOFadeIn", 10.0f, "5 s" },
    { "LayerALFOFadeIn", 1.0f, "0.5 s" },
    { "LayerALFORate", 0.125f, "0.125 Hz" },
    { "LayerALFORate", 10.0f, "10 Hz" },
    { "PhaserRate", 0.5f, "2/4" },      // PhaserSync is on by default
    { "LayerAFXState", 0.0f, "Bypassed" },
    { "LayerBFXState", 1.0f, "FX On" },
    { "LayerALFOSync", 1.0f, "On" },
    { "LayerALFOShape", 2.0f, "Half-Square" },
    { "LayerALFOShape", 4.0f, "Pink Noise" },
    { "LayerBLFOTarget", 3.0f, "Level" },
    { "LayerAFilterType", 1.0f, "Filter 2" },
    { "LayerAFilterMode", 2.0f, "Band-Pass" },
    { "PhaserMode", 0.0f, "6" },
    { "PhaserMode", 1.0f, "12" },
    { "PhaserState", 0.0f, "Off" },
    { "ChorusState", 1.0f, "On" },
    { "EnsembleType", 1.0f, "Ensemble 2" },
    { "EnsembleState", 1.0f, "On" },
    { "ReverbState", 0.0f, "Off" },
    { "EnsembleVoices", 0.0f, "2" },
    { "EnsembleVoices", 3.0f, "8" },
    { "Width", 1.0f, "On" },
    { "MasterTune", 0.5f, "0.50" },
    { "ChorusMode", 3.0f, "3" },
};
} // namespace

TEST (ParameterValueTexts, EachParameterShowsItsValue)
{
    // A full processor, so text that depends on processor state, such as the phaser and LFO sync
    // switches, starts from the real defaults.
    Lyrn2AudioProcessor processor;
    auto& tree = processor.getValueTreeState();

    for (const auto& c : textCases)
    {
        auto* p = tree.getParameter (c.parameterID);
        ASSERT_NE (p, nullptr) << c.parameterID;
        // Normalising and then formatting exercises convertTo0to1 and the text function together,
        // as a host would.
        EXPECT_EQ (p->getText (p->convertTo0to1 (c.value), 1024), juce::String (c.text))
            << c.parameterID << " = " << c.value;
    }
}

TEST (ParameterValueTexts, PureFunctionEdgeCases)
{
    // Only decibelText uses the maximum length; it cuts the number part.
    EXPECT_EQ (decibelText (0.5f, 3), "-6. dB");
    // A limit of 3 keeps only "-6." of "-6.02", and a limit of 0 leaves just the unit.
    EXPECT_EQ (decibelText (0.5f, 0), " dB");

    struct FromText { const char* text; float expected; float tolerance; };
    // Parsed text gives linear gain, 10^(dB/20): "-6.02 dB" gives 0.5, "+6 dB" gives 1.9953, and "
    // -20dB" gives 0.1 despite the leading spaces and the missing gap. "-INF dB" gives 0, and text
    // with no number gives 1.0, the same as "+0".
    const FromText decibels[] = {
        { "-6.02 dB", 0.5f, 1e-3f }, { "+0", 1.0f, 0.0f }, { "no number", 1.0f, 0.0f },
        { "+6 dB", 1.9953f, 1e-3f }, { "-INF dB", 0.0f, 0.0f }, { "  -20dB", 0.1f, 1e-6f },
    };

    for (const auto& c : decibels)
        EXPECT_NEAR (decibelFromText (c.text), c.expected, c.tolerance) << c.text;

    // Plain numbers are read as the normalised rate and held within 0 to 1: "3 Hz" gives 1.0,
    // while "-2" and "Hz" give 0.0; "1/4" also gives 1.0.
    EXPECT_EQ (phaserRateFromText ("0.25"), 0.25f);
    EXPECT_EQ (phaserRateFromText ("3 Hz"), 1.0f);
    EXPECT_EQ (phaserRateFromText ("1/4"), 1.0f);
    EXPECT_EQ (phaserRateFromText ("-2"), 0.0f);
    EXPECT_EQ (phaserRateFromText ("Hz"), 0.0f);

    struct Division { float value; const char* name; };
    // Synced LFO rates in Hz choose a division by band: 0.78 still shows "16/4", 0.8 already shows
    // "12/4", and the top value, 10 Hz, shows "1/32".
    const Division lfo[] = {
        { 0.125f, "16/4" }, { 0.78f, "16/4" }, { 0.8f, "12/4" }, { 5.0f, "3/4" },
        { 7.0f, "1/4" }, { 7.5f, "3/16" }, { 9.99f, "1/16" }, { 10.0f, "1/32" },
    };

    for (const auto& d : lfo)
        EXPECT_EQ (lfoRateText (d.value, true), juce::String (d.name)) << d.value;

    // phaserRateText takes the division names as an argument; the first 16 of rateDivisionNames
    // are copied in.
    std::array<juce::String, 16> names;
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = rateDivisionNames[i];

    const Division phaser[] = { { 0.0f, "16/4" }, { 0.5f, "2/4" }, { 0.1f, "8/4" }, { 0.7f, "1/4" }, { 1.0f, "1/32" } };

    for (const auto& d : phaser)
        EXPECT_EQ (phaserRateText (d.value, true, names), juce::String (d.name)) << d.value;

    // Free-running phaser rates run linearly from 0.1 Hz to 5 Hz, so the middle is 0.1 + 0.5 × 4.9
    // = 2.55 Hz.
    EXPECT_EQ (phaserRateText (0.0f, false, names), "0.1 Hz");
    EXPECT_EQ (phaserRateText (0.5f, false, names), "2.55 Hz");
    EXPECT_EQ (phaserRateText (1.0f, false, names), "5 Hz");
}

TEST (ParameterValueTexts, ChoiceFallbacksForValuesOutsideTheRange)
{
    // makeChoiceText returns a formatter called as (value, maximum length). Index 7 is past a list
    // of four names, so the fallback text is returned.
    EXPECT_EQ (makeChoiceText ({ "Pitch", "Filter", "Pan", "Level" }, "LFO Target") (7, 0), "LFO Target");
    EXPECT_EQ (makeChoiceText ({ "6" }, "12") (5, 0), "12");
    // 5 lies outside voices 0 to 3, so the fallback "12" is shown.
    EXPECT_EQ (ensembleVoicesText (5, 0), "12");
}

TEST (ParameterValueTexts, LfoRateFollowsItsOwnLayersSyncSwitch)
{
    Lyrn2AudioProcessor processor;
    auto& tree = processor.getValueTreeState();
    auto* rateA = tree.getParameter ("LayerALFORate");
    auto* rateB = tree.getParameter ("LayerBLFORate");
    // 7 Hz as a normalised value, so both layers format the same position.
    const auto seven = rateA->convertTo0to1 (7.0f);

    EXPECT_EQ (rateA->getText (seven, 100), "7 Hz");
    // Only layer A's switch is turned on, and its text is checked only after prepareToPlay and one
    // processed block.
    tree.getParameter ("LayerALFOSync")->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.prepareToPlay (44100.0, 64);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (rateA->getText (seven, 100), "1/4");
    // Layer B's own switch is still off, so the same position still reads in Hz.
    EXPECT_EQ (rateB->getText (seven, 100), "7 Hz");
}
