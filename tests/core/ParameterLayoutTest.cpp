/*
 * Checks the processor's published parameter layout against fixed tables: each host parameter's
 * ID, display name, concrete class, range, step, default, starting value and group chain, plus the
 * group tree, the cutoff's logarithmic mapping and the discrete integer ranges. fixedRows hold the
 * global and effect parameters by host index. layerRows are expanded once per layer by prefixing
 * IDs, names and group IDs, and layer B's host index is shifted by 42. expectParameter compares
 * one row against getParameters(), so the tables fix the host order the processor must keep.
 */
#include "core/LayerParameterIDs.h"
#include "core/Lyrn2AudioProcessor.h"
#include "core/ProcessorParameterBool.h"
#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"

#include <gtest/gtest.h>

namespace
{
// The concrete parameter class a row expects; kindOf reads it from the live object.
enum class Kind { Float, Int, Bool };

// One expected host parameter. min, max, interval and def are in the parameter's own units, not
// normalised. groupPath has the shape groupPathOf builds, such as "Phaser/Phaser" for an effect,
// or two links joined by "|" for a layer parameter.
struct Row
{
    int index;
    const char* id;
    const char* name;
    Kind kind;
    float min, max, interval, def;
    const char* groupPath;
};

// The integer and boolean classes are tried first and Float is the fallback; a parameter of none
// of the three classes fails the EXPECT_NE but is still reported as Float.
Kind kindOf (juce::AudioProcessorParameter* p)
{
    if (dynamic_cast<corvane::ProcessorParameterInt*> (p) != nullptr)  return Kind::Int;
    if (dynamic_cast<corvane::ProcessorParameterBool*> (p) != nullptr) return Kind::Bool;
    EXPECT_NE (dynamic_cast<corvane::ProcessorParameterFloat*> (p), nullptr);
    return Kind::Float;
}

// Builds one "ID/Name" link for each group that getGroupsForParameter lists and joins the links
// with "|". A layer A Filter parameter gives "Layer A/Layer A|Layer A Filter/Filter"; a parameter
// in no group gives an empty string.
juce::String groupPathOf (const juce::AudioProcessorParameterGroup& root, juce::AudioProcessorParameter* p)
{
    juce::StringArray path;

    for (auto* g : root.getGroupsForParameter (p))
        path.add (g->getID() + "/" + g->getName());

    return path.joinIntoString ("|");
}

// Global and effect parameters, in host order.
const Row fixedRows[] = {
    { 0, "MasterTune", "Master Pitch", Kind::Float, -50, 50, 0.01f, 0, "Master Parameters/Global" },
    { 1, "MasterBalance", "Master Balance", Kind::Float, -1, 1, 0.0001f, 0, "Master Parameters/Global" },
    { 2, "MasterGain", "Master Volume", Kind::Float, 0, 1, 0, 0.68f, "Master Parameters/Global" },
    { 3, "LayerAFXState", "Layer A FX State", Kind::Int, 0, 1, 1, 1, "Master Parameters/Global" },
    { 4, "LayerBFXState", "Layer B FX State", Kind::Int, 0, 1, 1, 1, "Master Parameters/Global" },
    { 5, "Width", "Width", Kind::Bool, 0, 1, 1, 0, "Master Parameters/Global" },
    { 90, "PhaserRate", "Phaser Rate", Kind::Float, 0, 1, 0, 0.5f, "Phaser/Phaser" },
    { 91, "PhaserSync", "Phaser Sync", Kind::Bool, 0, 1, 1, 1, "Phaser/Phaser" },
    { 92, "PhaserDepth", "Phaser Amount", Kind::Float, 0, 1, 0.01f, 0, "Phaser/Phaser" },
    { 93, "PhaserCentreFreq", "Phaser Centre Frequency", Kind::Float, 300, 1000, 0.01f, 560, "Phaser/Phaser" },
    { 94, "PhaserRes", "Phaser Resonance", Kind::Float, 0, 0.99f, 0.01f, 0, "Phaser/Phaser" },
    { 95, "PhaserMode", "Phaser Stages", Kind::Int, 0, 1, 1, 0, "Phaser/Phaser" },
    { 96, "PhaserMix", "Phaser Mix", Kind::Float, 0, 1, 0.01f, 0, "Phaser/Phaser" },
    { 97, "PhaserState", "Phaser State", Kind::Int, 0, 1, 1, 1, "Phaser/Phaser" },
    { 98, "ChorusRate", "Chorus Rate", Kind::Float, 0.1f, 3, 0.01f, 1, "Chorus/Chorus" },
    { 99, "ChorusDepth", "Chorus Depth", Kind::Float, 0, 1, 0.01f, 0.5f, "Chorus/Chorus" },
    { 100, "ChorusMode", "Chorus Mode", Kind::Int, 1, 4, 1, 1, "Chorus/Chorus" },
    { 101, "ChorusMix", "Chorus Mix", Kind::Float, 0, 1, 0.01f, 0, "Chorus/Chorus" },
    { 102, "ChorusState", "Chorus State", Kind::Int, 0, 1, 1, 1, "Chorus/Chorus" },
    { 103, "EnsembleVoices", "Ensemble Voices", Kind::Int, 0, 3, 1, 2, "Ensemble/Ensemble" },
    { 104, "EnsembleDetune", "Ensemble Detune", Kind::Float, 0, 1, 0.01f, 0, "Ensemble/Ensemble" },
    { 105, "EnsembleMix", "Ensemble Mix", Kind::Float, 0, 1, 0, 0, "Ensemble/Ensemble" },
    { 106, "EnsembleTone", "Ensemble Tone", Kind::Float, 0, 1, 0.01f, 1, "Ensemble/Ensemble" },
    { 107, "EnsembleType", "Ensemble Type", Kind::Int, 0, 1, 1, 0, "Ensemble/Ensemble" },
    { 108, "EnsembleState", "Ensemble State", Kind::Int, 0, 1, 1, 1, "Ensemble/Ensemble" },
    { 109, "ReverbPredelay", "Reverb Pre-Delay", Kind::Float, 0, 1, 0.01f, 0.1f, "Reverb/Reverb" },
    { 110, "ReverbSize", "Reverb Size", Kind::Float, 0, 1, 0.01f, 0.2f, "Reverb/Reverb" },
    { 111, "ReverbDecay", "Reverb Decay", Kind::Float, 0, 1, 0.01f, 0.5f, "Reverb/Reverb" },
    { 112, "ReverbModFrequency", "Reverb Mod Frequency", Kind::Float, 0.05f, 5, 0.01f, 1.5f, "Reverb/Reverb" },
    { 113, "ReverbModDepth", "Reverb Mod Depth", Kind::Float, 0, 1, 0.01f, 0.3f, "Reverb/Reverb" },
    { 114, "ReverbDamping", "Reverb Damping", Kind::Float, -1, 1, 0.01f, 0, "Reverb/Reverb" },
    { 115, "ReverbMix", "Reverb Mix", Kind::Float, 0, 1, 0, 0, "Reverb/Reverb" },
    { 116, "ReverbState", "Reverb State", Kind::Int, 0, 1, 1, 1, "Reverb/Reverb" },
};

// Layer parameters by layer index: suffix, name, sub-group ID suffix and name,
// kind, range, step, default, host index of layer A (layer B is 42 further on).
struct LayerRow
{
    // Position in the layer's own ID table, layerParameterIDs, which is not always host order:
    // FilterEnvelopeAmount is index 18 but host index 28, after the four envelope stages at 24 to
    // 27, and the EQ rows (37 to 41) sit at host 34 to 38, before Velocity.
    int layerIndex;
    const char* suffix;
    const char* name;
    const char* subGroupID;
    const char* subGroupName;
    Kind kind;
    float min, max, interval, def;
    // Layer B's host index is this plus 42, so LayerBTune sits at 6 + 42 = 48 and layer B ends at
    // 47 + 42 = 89, just before PhaserRate at 90.
    int hostIndexA;
};

// Forty-two rows, indexed 0 to 41, matching the 42 parameters counted in each layer group by
// GroupsAreSevenInHostOrder.
const LayerRow layerRows[] = {
    { 0, "Tune", "Tune", "General Parameters", "Tape", Kind::Float, -12, 12, 0.01f, 0, 6 },
    { 1, "Detune", "Detune", "General Parameters", "Tape", Kind::Float, -50, 50, 0.01f, 0, 7 },
    { 2, "Pan", "Pan", "General Parameters", "Tape", Kind::Float, 0, 1, 0.0001f, 0.5f, 8 },
    { 3, "Level", "Level", "General Parameters", "Tape", Kind::Float, 0, 1, 0, 0.68f, 9 },
    { 4, "PitchBendRange", "Pitch Bend Range", "General Parameters", "Tape", Kind::Int, 0, 12, 1, 2, 10 },
    { 5, "LowNote", "Low Note", "General Parameters", "Tape", Kind::Int, 48, 96, 1, 48, 11 },
    { 6, "HighNote", "High Note", "General Parameters", "Tape", Kind::Int, 48, 96, 1, 96, 12 },
    { 7, "LFORate", "LFO Rate", "LFO", "LFO", Kind::Float, 0.125f, 10, 0, 0.125f, 13 },
    { 8, "LFOAmount", "LFO Depth", "LFO", "LFO", Kind::Float, 0, 3.46f, 0.01f, 0, 14 },
    { 9, "LFOSync", "LFO Sync", "LFO", "LFO", Kind::Int, 0, 1, 1, 0, 15 },
    { 10, "LFOShape", "LFO Shape", "LFO", "LFO", Kind::Int, 0, 4, 1, 0, 16 },
    { 11, "LFOTarget", "LFO Destination", "LFO", "LFO", Kind::Int, 0, 3, 1, 0, 17 },
    { 12, "LFOFadeIn", "LFO Fade In", "LFO", "LFO", Kind::Float, 0, 10, 0, 0, 18 },
    { 13, "LFOSmooth", "LFO Smooth", "LFO", "LFO", Kind::Float, 0.02f, 1, 0.01f, 0.02f, 19 },
    { 14, "FilterType", "Filter Type", "Filter", "Filter", Kind::Int, 0, 1, 1, 0, 20 },
    { 15, "FilterCutoff", "Filter Cutoff", "Filter", "Filter", Kind::Float, 20, 20000, 0, 20000, 21 },
    { 16, "FilterResonance", "Filter Resonance", "Filter", "Filter", Kind::Float, 0.01f, 0.9f, 0.01f, 0.01f, 22 },
    { 17, "FilterMode", "Filter Mode", "Filter", "Filter", Kind::Int, 0, 2, 1, 0, 23 },
    { 18, "FilterEnvelopeAmount", "Filter Envelope Amount", "Filter", "Filter", Kind::Float, 0, 1, 0.0001f, 0, 28 },
    { 19, "FilterEnvelopeAttack", "Filter Envelope Attack", "Filter", "Filter", Kind::Float, 0.3f, 1, 0, 0.3f, 24 },
    { 20, "FilterEnvelopeDecay", "Filter Envelope Decay", "Filter", "Filter", Kind::Float, 0, 1, 0, 0, 25 },
    { 21, "FilterEnvelopeSustain", "Filter Envelope Sustain", "Filter", "Filter", Kind::Float, 0, 1, 0.0001f, 1, 26 },
    { 22, "FilterEnvelopeRelease", "Filter Envelope Release", "Filter", "Filter", Kind::Float, 0.4f, 1, 0, 0.4f, 27 },
    { 23, "FilterTracking", "Filter Tracking Amount", "Filter", "Filter", Kind::Float, -150, 150, 0.01f, 0, 29 },
    { 24, "AmpEnvelopeAttack", "Amp Envelope Attack", "Amp Envelope", "Amp Envelope", Kind::Float, 0.3f, 1, 0, 0.3f, 30 },
    { 25, "AmpEnvelopeDecay", "Amp Envelope Decay", "Amp Envelope", "Amp Envelope", Kind::Float, 0, 1, 0, 0, 31 },
    { 26, "AmpEnvelopeSustain", "Amp Envelope Sustain", "Amp Envelope", "Amp Envelope", Kind::Float, 0, 1, 0.0001f, 1, 32 },
    { 27, "AmpEnvelopeRelease", "Amp Envelope Release", "Amp Envelope", "Amp Envelope", Kind::Float, 0.3f, 1, 0, 0.3f, 33 },
    { 28, "VelocityToVolume", "Velocity To Volume", "Velocity", "Velocity", Kind::Float, 0, 1, 0.01f, 0, 39 },
    { 29, "VelocityToVCF", "Velocity To Filter", "Velocity", "Velocity", Kind::Float, 0, 1, 0.01f, 0, 40 },
    { 30, "AftertouchToVCF", "Aftertouch To Filter", "Aftertouch", "Aftertouch", Kind::Float, 0, 1, 0.01f, 0, 41 },
    { 31, "AftertouchToBrake", "Aftertouch To LFO Depth", "Aftertouch", "Aftertouch", Kind::Float, 0, 1, 0.01f, 0, 42 },
    { 32, "WowSpeed", "Wow Rate", "Instability", "Instability", Kind::Float, 0, 1, 0, 0, 43 },
    { 33, "WowLevel", "Wow Level", "Instability", "Instability", Kind::Float, 0, 1, 0.01f, 0, 44 },
    { 34, "FlutterSpeed", "Flutter Rate", "Instability", "Instability", Kind::Float, 0, 1, 0, 0, 45 },
    { 35, "FlutterLevel", "Flutter Level", "Instability", "Instability", Kind::Float, 0, 1, 0.01f, 0, 46 },
    { 36, "Instability", "Instability", "Instability", "Instability", Kind::Float, 0, 8, 0.01f, 0, 47 },
    { 37, "EQLowGain", "EQ Low Gain", "EQ", "EQ", Kind::Float, -6, 6, 0, 0, 34 },
    { 38, "EQMidGain", "EQ Mid Gain", "EQ", "EQ", Kind::Float, -6, 6, 0, 0, 35 },
    { 39, "EQHighGain", "EQ High Gain", "EQ", "EQ", Kind::Float, -6, 6, 0, 0, 36 },
    { 40, "EQLowCrossover", "Low Crossover", "EQ", "EQ", Kind::Float, 0.3291f, 0.7f, 0, (float) 0.485, 37 },
    { 41, "EQHighCrossover", "High Crossover", "EQ", "EQ", Kind::Float, 0.26f, 0.6831f, 0, (float) 0.4472, 38 },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    // Declared before params so that it is built first; params binds to the array this instance
    // owns and stays valid as long as the fixture lives.
    Lyrn2AudioProcessor processor;
    const juce::Array<juce::AudioProcessorParameter*>& params = processor.getParameters();

    // An ASSERT failure here returns only from this helper, so a bad row ends its own checks and
    // the calling loop moves on to the next row. SCOPED_TRACE tags every failure with the row's
    // ID.
    void expectParameter (const Row& row)
    {
        SCOPED_TRACE (row.id);
        ASSERT_LT (row.index, params.size());
        auto* p = params[row.index];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (kindOf (p), row.kind);
        EXPECT_TRUE (ranged->getLabel().isEmpty());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);

        // Range ends and step are compared with exact equality, so the table has to hold the very
        // same float values.
        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, row.min);
        EXPECT_EQ (range.end, row.max);
        EXPECT_EQ (range.interval, row.interval);
        // The default and the current value are both normalised, so each is mapped back into plain
        // units before the comparison; a fresh processor must start every parameter at its
        // default.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (p->getDefaultValue()), row.def);
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (p->getValue()), row.def) << "starts at its default";
        EXPECT_EQ (groupPathOf (static_cast<juce::AudioProcessor&> (processor).getParameterTree(), p), row.groupPath);
    }
};
} // namespace

TEST_F (ParameterLayoutTest, EveryParameterMatchesTheLayoutTable)
{
    // 6 global + 42 + 42 layer + 8 phaser + 5 chorus + 6 ensemble + 8 reverb = 117, so host
    // indices run from 0 to 116.
    ASSERT_EQ (params.size(), 117);

    for (const auto& row : fixedRows)
        expectParameter (row);

    for (int layer = 0; layer < 2; ++layer)
    {
        const juce::String prefix = layer == 0 ? "Layer A" : "Layer B";

        for (const auto& l : layerRows)
        {
            // IDs join the prefix and suffix with no space, as in "LayerA" + "Tune" =
            // "LayerATune"; display names and group IDs use a space instead.
            const auto id = (layer == 0 ? juce::String ("LayerA") : juce::String ("LayerB")) + l.suffix;
            // The shared ID table must agree with the built ID slot by slot, so reordering either
            // it or layerRows breaks this check.
            EXPECT_EQ (layerParameterIDs[layer][l.layerIndex], id);

            // For layer B and Filter this gives "Layer B/Layer B|Layer B Filter/Filter": the layer
            // group first, then its sub-group.
            const auto path = prefix + "/" + prefix + "|" + prefix + " " + l.subGroupID + "/" + l.subGroupName;
            const auto name = prefix + " " + l.name;
            // The raw UTF-8 pointers point into id, name and path, which live until the end of
            // this iteration and so stay valid for the whole call.
            expectParameter ({ l.hostIndexA + 42 * layer, id.toRawUTF8(), name.toRawUTF8(), l.kind,
                               l.min, l.max, l.interval, l.def, path.toRawUTF8() });
        }
    }
}

TEST_F (ParameterLayoutTest, GroupsAreSevenInHostOrder)
{
    const auto& root = static_cast<juce::AudioProcessor&> (processor).getParameterTree();
    // With false, only the root's direct children are listed, in the order they were added.
    const auto groups = root.getSubgroups (false);
    ASSERT_EQ (groups.size(), 7);

    const char* ids[] = { "Master Parameters", "Layer A", "Layer B", "Phaser", "Chorus", "Ensemble", "Reverb" };
    // Sizes are counted recursively with getParameters(true), so each layer's 42 includes its
    // sub-groups; together the sizes add up to the 117 checked in
    // EveryParameterMatchesTheLayoutTable.
    const int sizes[] = { 6, 42, 42, 8, 5, 6, 8 };

    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (groups[i]->getID(), ids[i]);
        EXPECT_EQ (groups[i]->getSeparator(), " ");
        EXPECT_EQ (groups[i]->getParameters (true).size(), sizes[i]);
    }

    // The eight sub-groups are those named in layerRows: General Parameters, LFO, Filter, Amp
    // Envelope, Velocity, Aftertouch, Instability and EQ.
    EXPECT_EQ (groups[1]->getSubgroups (false).size(), 8);
}

TEST_F (ParameterLayoutTest, CutoffIsLogarithmicBetweenItsEnds)
{
    auto* cutoff = processor.getValueTreeState().getParameter ("LayerAFilterCutoff");
    EXPECT_FLOAT_EQ (cutoff->convertFrom0to1 (0.0f), 20.0f);
    EXPECT_FLOAT_EQ (cutoff->convertFrom0to1 (1.0f), 20000.0f);
    // A logarithmic map from 20 to 20000 puts the midpoint at the geometric mean, sqrt(20 × 20000)
    // = sqrt(400000) ≈ 632.46 Hz; a linear map would give 10010 Hz.
    EXPECT_NEAR (cutoff->convertFrom0to1 (0.5f), 632.46f, 0.01f);
    // The default, 20000 Hz, is the top of the range, hence normalised 1.
    EXPECT_FLOAT_EQ (cutoff->getDefaultValue(), 1.0f);
    // The inverse is checked as well, so convertTo0to1 and convertFrom0to1 must stay inverses of
    // each other.
    EXPECT_NEAR (cutoff->convertTo0to1 (632.456f), 0.5f, 1e-5f);
}

TEST_F (ParameterLayoutTest, IntRangesAreInclusiveAndDiscrete)
{
    auto& tree = processor.getValueTreeState();
    auto* mode = tree.getParameter ("ChorusMode");
    EXPECT_TRUE (mode->isDiscrete());
    // An inclusive range of 1 to 4 with step 1 holds (4 − 1) / 1 + 1 = 4 values, and both ends map
    // exactly.
    EXPECT_EQ (mode->getNumSteps(), 4);
    EXPECT_EQ (mode->convertFrom0to1 (0.0f), 1.0f);
    EXPECT_EQ (mode->convertFrom0to1 (1.0f), 4.0f);

    auto* low = tree.getParameter ("LayerALowNote");
    // 48 to 96 inclusive with step 1; normalised 0 and 1 land exactly on the two ends.
    EXPECT_EQ (low->convertFrom0to1 (0.0f), 48.0f);
    EXPECT_EQ (low->convertFrom0to1 (1.0f), 96.0f);
}
