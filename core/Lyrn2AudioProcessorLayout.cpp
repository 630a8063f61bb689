// The 117 host parameters: groups, order, ranges, defaults and value texts.

#include "core/Lyrn2AudioProcessor.h"

#include "core/LayerParameterIDs.h"
#include "core/ParameterValueTexts.h"
#include "core/ProcessorParameterBool.h"
#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"

namespace
{
using namespace ParameterValueTexts;
using Float = corvane::ProcessorParameterFloat;
using Int = corvane::ProcessorParameterInt;
using Bool = corvane::ProcessorParameterBool;
using Group = juce::AudioProcessorParameterGroup;
// Category passed by makeFloat; makeShortFloat and the integer and boolean helpers pass no
// category of their own.
constexpr auto generic = juce::AudioProcessorParameter::genericParameter;

// Builds a float parameter from an explicit range, an empty label, the generic category and
// optional text converters; null converters are forwarded as they are, and the converters are
// moved into the parameter.
std::unique_ptr<Float> makeFloat (const juce::String& id, const juce::String& name,
                                  juce::NormalisableRange<float> range, float def,
                                  Float::ValueToText text = nullptr, Float::TextToValue fromText = nullptr)
{
    return std::make_unique<Float> (id, name, range, def, juce::String(), generic, std::move (text), std::move (fromText));
}

// Shorter form for plain ranges: only the bounds and default reach the parameter, with no label
// and no text converters.
std::unique_ptr<Float> makeShortFloat (const juce::String& id, const juce::String& name, float min, float max, float def)
{
    return std::make_unique<Float> (id, name, min, max, def);
}

// Integer parameter with an optional value-to-text converter; no text-to-value converter is
// passed, and the label is empty.
std::unique_ptr<Int> makeInt (const juce::String& id, const juce::String& name, int min, int max, int def,
                              Int::ValueToText text = nullptr)
{
    return std::make_unique<Int> (id, name, min, max, def, juce::String(), std::move (text), nullptr);
}

// Boolean parameter with an empty label and neither text converter.
std::unique_ptr<Bool> makeBool (const juce::String& id, const juce::String& name, bool def)
{
    return std::make_unique<Bool> (id, name, def, juce::String(), nullptr, nullptr);
}

// Linear range with skew 1 and no symmetric skew; a step of 0 leaves the range continuous, while
// 0.0001 snaps values, e.g. 0.50004 on a 0..1 range becomes 0.5.
juce::NormalisableRange<float> linear (float min, float max, float step)
{
    return { min, max, step, 1.0f, false };
}

juce::NormalisableRange<float> cutoffRange()
{
    // Logarithmic between 20 Hz and 20 kHz, in single precision.
    return { 20.0f, 20000.0f,
             [] (float s, float e, float p)
             {
                 // Interpolates in log space: p = 0.5 gives exp((ln 20 + ln 20000) / 2) = sqrt(20
                 // × 20000) ≈ 632.5 Hz, the geometric mean, and p = 0.25 gives about 112.5 Hz.
                 const float v = std::exp (std::log (s) + p * (std::log (e) - std::log (s)));
                 // Clamps so float rounding in exp and log cannot push the result just outside
                 // 20..20000.
                 return juce::jmin (e, juce::jmax (s, v));
             },
             [] (float s, float e, float v)
             {
                 // Inverse of the mapping above: 632.5 Hz gives (ln 632.5 − ln 20) / (ln 20000 −
                 // ln 20) ≈ 0.5, so host values and shown cutoffs round-trip; the trailing null
                 // means no snap function, so cutoff stays continuous.
                 return (std::log (v) - std::log (s)) / (std::log (e) - std::log (s));
             },
             nullptr };
}

// Builds one layer parameter from its layer and its LayerParam index; both index
// layerParameterIDs, so they must lie inside that table, and a layer of 0 names it A while any
// other value names it B.
std::unique_ptr<juce::RangedAudioParameter> makeLayerParameter (const Lyrn2AudioProcessor& processor, int layer, int index)
{
    using namespace LayerParam;
    const auto& id = layerParameterIDs[layer][index];
    // The prefix keeps host names distinct per layer, e.g. "Layer B Filter Cutoff".
    const juce::String p = layer == 0 ? "Layer A " : "Layer B ";

    switch (index)
    {
        case Tune:                  return makeShortFloat (id, p + "Tune", -12.0f, 12.0f, 0.0f);
        case Detune:                return makeShortFloat (id, p + "Detune", -50.0f, 50.0f, 0.0f);
        // Pan is stored 0..1 with 0.5 as the centre default, snapped to steps of 0.0001.
        case Pan:                   return makeFloat (id, p + "Pan", linear (0.0f, 1.0f, 0.0001f), 0.5f, panText);
        // Level is stored linearly on 0..1; decibelText and decibelFromText convert only the shown
        // and typed text.
        case Level:                 return makeFloat (id, p + "Level", linear (0.0f, 1.0f, 0.0f), 0.68f, decibelText, decibelFromText);
        case PitchBendRange:        return makeInt (id, p + "Pitch Bend Range", 0, 12, 2);
        // Low and High Note share the 48..96 range, and their two defaults together span all of
        // it.
        case LowNote:               return makeInt (id, p + "Low Note", 48, 96, 48);
        case HighNote:              return makeInt (id, p + "High Note", 48, 96, 96);
        // Unlike the other layer parameters, LFO Rate's text object carries the processor's
        // address and the layer index; this is the only use of makeLayerParameter's processor
        // argument.
        case LFORate:               return makeFloat (id, p + "LFO Rate", linear (0.125f, 10.0f, 0.0f), 0.125f,
                                                      LfoRateText { &processor, layer });
        case LFOAmount:             return makeShortFloat (id, p + "LFO Depth", 0.0f, 3.46f, 0.0f);
        case LFOSync:               return makeInt (id, p + "LFO Sync", 0, 1, 0, makeChoiceText ({ "Off", "On" }, "LFO Sync"));
        case LFOShape:              return makeInt (id, p + "LFO Shape", 0, 4, 0,
                                                    makeChoiceText ({ "Sine", "Square", "Half-Square", "Ramp Up" }, "Pink Noise"));
        case LFOTarget:             return makeInt (id, p + "LFO Destination", 0, 3, 0,
                                                    makeChoiceText ({ "Pitch", "Filter", "Pan", "Level" }, "LFO Target"));
        case LFOFadeIn:             return makeFloat (id, p + "LFO Fade In", linear (0.0f, 10.0f, 0.0f), 0.0f, lfoFadeInText);
        case LFOSmooth:             return makeShortFloat (id, p + "LFO Smooth", 0.02f, 1.0f, 0.02f);
        case FilterType:            return makeInt (id, p + "Filter Type", 0, 1, 0, makeChoiceText ({ "Filter 1", "Filter 2" }, "Filter Type"));
        // The cutoff defaults to the top of its log range, 20 kHz.
        case FilterCutoff:          return makeFloat (id, p + "Filter Cutoff", cutoffRange(), 20000.0f, cutoffText);
        case FilterResonance:       return makeShortFloat (id, p + "Filter Resonance", 0.01f, 0.9f, 0.01f);
        case FilterMode:            return makeInt (id, p + "Filter Mode", 0, 2, 0,
                                                    makeChoiceText ({ "Low-Pass", "High-Pass", "Band-Pass" }, "Filter Mode"));
        case FilterEnvelopeAmount:  return makeFloat (id, p + "Filter Envelope Amount", linear (0.0f, 1.0f, 0.0001f), 0.0f);
        // Envelope attack and release ranges start above zero (0.3 or 0.4) and default to that
        // lower bound, while decay starts at 0; envelopeTimeText turns these normalised values
        // into text.
        case FilterEnvelopeAttack:  return makeFloat (id, p + "Filter Envelope Attack", linear (0.3f, 1.0f, 0.0f), 0.3f, envelopeTimeText);
        case FilterEnvelopeDecay:   return makeFloat (id, p + "Filter Envelope Decay", linear (0.0f, 1.0f, 0.0f), 0.0f, envelopeTimeText);
        case FilterEnvelopeSustain: return makeFloat (id, p + "Filter Envelope Sustain", linear (0.0f, 1.0f, 0.0001f), 1.0f);
        case FilterEnvelopeRelease: return makeFloat (id, p + "Filter Envelope Release", linear (0.4f, 1.0f, 0.0f), 0.4f, envelopeTimeText);
        case FilterTracking:        return makeShortFloat (id, p + "Filter Tracking Amount", -150.0f, 150.0f, 0.0f);
        case AmpEnvelopeAttack:     return makeFloat (id, p + "Amp Envelope Attack", linear (0.3f, 1.0f, 0.0f), 0.3f, envelopeTimeText);
        case AmpEnvelopeDecay:      return makeFloat (id, p + "Amp Envelope Decay", linear (0.0f, 1.0f, 0.0f), 0.0f, envelopeTimeText);
        case AmpEnvelopeSustain:    return makeFloat (id, p + "Amp Envelope Sustain", linear (0.0f, 1.0f, 0.0001f), 1.0f);
        case AmpEnvelopeRelease:    return makeFloat (id, p + "Amp Envelope Release", linear (0.3f, 1.0f, 0.0f), 0.3f, envelopeTimeText);
        case VelocityToVolume:      return makeShortFloat (id, p + "Velocity To Volume", 0.0f, 1.0f, 0.0f);
        case VelocityToVCF:         return makeShortFloat (id, p + "Velocity To Filter", 0.0f, 1.0f, 0.0f);
        case AftertouchToVCF:       return makeShortFloat (id, p + "Aftertouch To Filter", 0.0f, 1.0f, 0.0f);
        case AftertouchToBrake:     return makeShortFloat (id, p + "Aftertouch To LFO Depth", 0.0f, 1.0f, 0.0f);
        case WowSpeed:              return makeFloat (id, p + "Wow Rate", linear (0.0f, 1.0f, 0.0f), 0.0f, wowRateText);
        case WowLevel:              return makeShortFloat (id, p + "Wow Level", 0.0f, 1.0f, 0.0f);
        case FlutterSpeed:          return makeFloat (id, p + "Flutter Rate", linear (0.0f, 1.0f, 0.0f), 0.0f, flutterRateText);
        case FlutterLevel:          return makeShortFloat (id, p + "Flutter Level", 0.0f, 1.0f, 0.0f);
        case Instability:           return makeShortFloat (id, p + "Instability", 0.0f, 8.0f, 0.0f);
        case EQLowGain:             return makeFloat (id, p + "EQ Low Gain", linear (-6.0f, 6.0f, 0.0f), 0.0f, eqGainText);
        case EQMidGain:             return makeFloat (id, p + "EQ Mid Gain", linear (-6.0f, 6.0f, 0.0f), 0.0f, eqGainText);
        case EQHighGain:            return makeFloat (id, p + "EQ High Gain", linear (-6.0f, 6.0f, 0.0f), 0.0f, eqGainText);
        // Crossover ranges and defaults are given as raw normalised numbers; lowCrossoverText and
        // highCrossoverText turn them into shown text.
        case EQLowCrossover:        return makeFloat (id, p + "Low Crossover", linear (0.3291f, 0.7f, 0.0f), (float) 0.485, lowCrossoverText);
        case EQHighCrossover:       return makeFloat (id, p + "High Crossover", linear (0.26f, 0.6831f, 0.0f), (float) 0.4472, highCrossoverText);
        default: break;
    }

    // Reached only for an index the switch does not cover: debug builds stop on the assertion,
    // release builds return null.
    jassertfalse;
    return nullptr;
}

// One host subgroup inside each layer group: idSuffix is appended to the layer prefix to form the
// group ID, name is what hosts show, and indexes lists LayerParam values in host order.
struct SubGroup
{
    const char* idSuffix;
    const char* name;
    std::vector<int> indexes;
};

// Built once on first call as a function-local static and shared by both layers, so the two layers
// get the same subgroups in the same order; host order follows this table, not the switch, e.g.
// Filter Envelope Amount comes after the four filter envelope stages.
const std::vector<SubGroup>& layerSubGroups()
{
    using namespace LayerParam;
    // The first entry's ID suffix and shown name differ: hosts show "Tape", while the group ID
    // ends in "General Parameters".
    static const std::vector<SubGroup> groups {
        { "General Parameters", "Tape", { Tune, Detune, Pan, Level, PitchBendRange, LowNote, HighNote } },
        { "LFO", "LFO", { LFORate, LFOAmount, LFOSync, LFOShape, LFOTarget, LFOFadeIn, LFOSmooth } },
        { "Filter", "Filter", { FilterType, FilterCutoff, FilterResonance, FilterMode,
                                FilterEnvelopeAttack, FilterEnvelopeDecay, FilterEnvelopeSustain, FilterEnvelopeRelease,
                                FilterEnvelopeAmount, FilterTracking } },
        { "Amp Envelope", "Amp Envelope", { AmpEnvelopeAttack, AmpEnvelopeDecay, AmpEnvelopeSustain, AmpEnvelopeRelease } },
        { "EQ", "EQ", { EQLowGain, EQMidGain, EQHighGain, EQLowCrossover, EQHighCrossover } },
        { "Velocity", "Velocity", { VelocityToVolume, VelocityToVCF } },
        { "Aftertouch", "Aftertouch", { AftertouchToVCF, AftertouchToBrake } },
        { "Instability", "Instability", { WowSpeed, WowLevel, FlutterSpeed, FlutterLevel, Instability } },
    };
    return groups;
}

// Phaser Rate is continuous on 0..1 with default 0.5; its text object receives the processor, and
// phaserRateFromText parses typed values back.
std::unique_ptr<Float> makeRateParameter (const Lyrn2AudioProcessor& processor, const juce::String& id, const juce::String& name)
{
    return makeFloat (id, name, linear (0.0f, 1.0f, 0.0f), 0.5f, PhaserRateText (&processor), phaserRateFromText);
}

// Off/On texts shared by the Phaser, Chorus, Ensemble and Reverb State parameters, each passing
// its own second argument.
Int::ValueToText offOn (const char* fallback)
{
    return makeChoiceText ({ "Off", "On" }, fallback);
}
} // namespace

// Parameters reach the host in the order they are added here: the global group, Layer A, Layer B,
// then Phaser, Chorus, Ensemble and Reverb.
juce::AudioProcessorValueTreeState::ParameterLayout Lyrn2AudioProcessor::createParameterLayout()
{
    // Groups are collected as owning pointers and moved into the layout at the end.
    std::vector<std::unique_ptr<Group>> groups;

    // Each Group takes an ID, a shown name and a subgroup separator string; every group here uses
    // a single space.
    auto global = std::make_unique<Group> ("Master Parameters", "Global", " ");
    global->addChild (makeShortFloat ("MasterTune", "Master Pitch", -50.0f, 50.0f, 0.0f));
    // Balance is centred at 0 on −1..1; because its ends sum to zero, the MIDI manager gives it
    // the symmetric rule, as it does Master Pitch.
    global->addChild (makeFloat ("MasterBalance", "Master Balance", linear (-1.0f, 1.0f, 0.0001f), 0.0f));
    global->addChild (makeFloat ("MasterGain", "Master Volume", linear (0.0f, 1.0f, 0.0f), 0.68f, decibelText, decibelFromText));
    // Both layer FX states default to 1 on a 0..1 range.
    global->addChild (makeInt ("LayerAFXState", "Layer A FX State", 0, 1, 1, makeChoiceText ({ "Bypassed", "FX On" }, "Layer A FX State")));
    global->addChild (makeInt ("LayerBFXState", "Layer B FX State", 0, 1, 1, makeChoiceText ({ "Bypassed", "FX On" }, "Layer B FX State")));
    global->addChild (makeBool ("Width", "Width", false));
    groups.push_back (std::move (global));

    // The Layer A and Layer B groups are built side by side so one loop can fill both before they
    // are appended in order.
    std::unique_ptr<Group> layerGroups[2] = { std::make_unique<Group> ("Layer A", "Layer A", " "),
                                              std::make_unique<Group> ("Layer B", "Layer B", " ") };

    for (int layer = 0; layer < 2; ++layer)
    {
        // Same prefixes as makeLayerParameter, so group IDs such as "Layer B LFO" match the
        // parameter names.
        const juce::String p = layer == 0 ? "Layer A " : "Layer B ";

        for (const auto& sub : layerSubGroups())
        {
            // Example: layer 1 with the LFO entry gives group ID "Layer B LFO", shown as "LFO",
            // holding that layer's seven LFO parameters.
            auto group = std::make_unique<Group> (p + sub.idSuffix, sub.name, " ");

            for (auto index : sub.indexes)
                group->addChild (makeLayerParameter (*this, layer, index));

            layerGroups[layer]->addChild (std::move (group));
        }
    }

    // Layer groups go after the global group and before the effect groups.
    groups.push_back (std::move (layerGroups[0]));
    groups.push_back (std::move (layerGroups[1]));

    auto phaser = std::make_unique<Group> ("Phaser", "Phaser", " ");
    phaser->addChild (makeRateParameter (*this, "PhaserRate", "Phaser Rate"));
    phaser->addChild (makeBool ("PhaserSync", "Phaser Sync", true));
    phaser->addChild (makeShortFloat ("PhaserDepth", "Phaser Amount", 0.0f, 1.0f, 0.0f));
    phaser->addChild (makeShortFloat ("PhaserCentreFreq", "Phaser Centre Frequency", 300.0f, 1000.0f, 560.0f));
    phaser->addChild (makeShortFloat ("PhaserRes", "Phaser Resonance", 0.0f, (float) 0.99, 0.0f));
    phaser->addChild (makeInt ("PhaserMode", "Phaser Stages", 0, 1, 0, makeChoiceText ({ "6" }, "12")));
    phaser->addChild (makeShortFloat ("PhaserMix", "Phaser Mix", 0.0f, 1.0f, 0.0f));
    phaser->addChild (makeInt ("PhaserState", "Phaser State", 0, 1, 1, offOn ("Phaser State")));
    groups.push_back (std::move (phaser));

    auto chorus = std::make_unique<Group> ("Chorus", "Chorus", " ");
    chorus->addChild (makeShortFloat ("ChorusRate", "Chorus Rate", 0.1f, 3.0f, 1.0f));
    chorus->addChild (makeShortFloat ("ChorusDepth", "Chorus Depth", 0.0f, 1.0f, 0.5f));
    // Chorus Mode gets no text function and, unlike the other integer parameters here, ranges
    // 1..4.
    chorus->addChild (makeInt ("ChorusMode", "Chorus Mode", 1, 4, 1));
    chorus->addChild (makeShortFloat ("ChorusMix", "Chorus Mix", 0.0f, 1.0f, 0.0f));
    chorus->addChild (makeInt ("ChorusState", "Chorus State", 0, 1, 1, offOn ("Chorus State")));
    groups.push_back (std::move (chorus));

    auto ensemble = std::make_unique<Group> ("Ensemble", "Ensemble", " ");
    // Ensemble Voices defaults to 2 within 0..3 and shows its value through ensembleVoicesText.
    ensemble->addChild (makeInt ("EnsembleVoices", "Ensemble Voices", 0, 3, 2, ensembleVoicesText));
    ensemble->addChild (makeShortFloat ("EnsembleDetune", "Ensemble Detune", 0.0f, 1.0f, 0.0f));
    ensemble->addChild (makeFloat ("EnsembleMix", "Ensemble Mix", linear (0.0f, 1.0f, 0.0f), 0.0f, percentText));
    ensemble->addChild (makeShortFloat ("EnsembleTone", "Ensemble Tone", 0.0f, 1.0f, 1.0f));
    ensemble->addChild (makeInt ("EnsembleType", "Ensemble Type", 0, 1, 0, makeChoiceText ({ "Ensemble 1", "Ensemble 2" }, "Ensemble Type")));
    ensemble->addChild (makeInt ("EnsembleState", "Ensemble State", 0, 1, 1, offOn ("Ensemble State")));
    groups.push_back (std::move (ensemble));

    auto reverb = std::make_unique<Group> ("Reverb", "Reverb", " ");
    reverb->addChild (makeShortFloat ("ReverbPredelay", "Reverb Pre-Delay", 0.0f, 1.0f, 0.1f));
    reverb->addChild (makeShortFloat ("ReverbSize", "Reverb Size", 0.0f, 1.0f, 0.2f));
    reverb->addChild (makeShortFloat ("ReverbDecay", "Reverb Decay", 0.0f, 1.0f, 0.5f));
    reverb->addChild (makeShortFloat ("ReverbModFrequency", "Reverb Mod Frequency", 0.05f, 5.0f, 1.5f));
    reverb->addChild (makeShortFloat ("ReverbModDepth", "Reverb Mod Depth", 0.0f, 1.0f, 0.3f));
    // Damping spans −1..1, another range whose ends sum to zero.
    reverb->addChild (makeShortFloat ("ReverbDamping", "Reverb Damping", -1.0f, 1.0f, 0.0f));
    reverb->addChild (makeFloat ("ReverbMix", "Reverb Mix", linear (0.0f, 1.0f, 0.0f), 0.0f, percentText));
    reverb->addChild (makeInt ("ReverbState", "Reverb State", 0, 1, 1, offOn ("Reverb State")));
    groups.push_back (std::move (reverb));

    // Moves every group into the layout through move iterators, leaving the local vector holding
    // empty pointers.
    return { std::make_move_iterator (groups.begin()), std::make_move_iterator (groups.end()) };
}
