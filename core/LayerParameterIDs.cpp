/*
 * Maps each layer parameter index to its name suffix and builds, during static initialisation, the
 * table of full IDs for both layers.
 */
#include "core/LayerParameterIDs.h"

namespace
{
// Same order as LayerParam::Index, so suffixes[LayerParam::FilterCutoff] is "FilterCutoff".
constexpr const char* suffixes[LayerParam::numLayerParameters] = {
    "Tune", "Detune", "Pan", "Level", "PitchBendRange", "LowNote", "HighNote",
    "LFORate", "LFOAmount", "LFOSync", "LFOShape", "LFOTarget", "LFOFadeIn", "LFOSmooth",
    "FilterType", "FilterCutoff", "FilterResonance", "FilterMode", "FilterEnvelopeAmount",
    "FilterEnvelopeAttack", "FilterEnvelopeDecay", "FilterEnvelopeSustain", "FilterEnvelopeRelease",
    "FilterTracking",
    "AmpEnvelopeAttack", "AmpEnvelopeDecay", "AmpEnvelopeSustain", "AmpEnvelopeRelease",
    "VelocityToVolume", "VelocityToVCF", "AftertouchToVCF", "AftertouchToBrake",
    "WowSpeed", "WowLevel", "FlutterSpeed", "FlutterLevel", "Instability",
    "EQLowGain", "EQMidGain", "EQHighGain", "EQLowCrossover", "EQHighCrossover"
};
} // namespace

const char* getLayerParameterSuffix (int index) noexcept
{
    // Any index outside 0..41 returns an empty suffix rather than reading past the array.
    return juce::isPositiveAndBelow (index, (int) LayerParam::numLayerParameters) ? suffixes[index] : "";
}

const LayerParameterIDTable layerParameterIDs = []
{
    LayerParameterIDTable t;

    // Layer 1, index 15 becomes "LayerB" + "FilterCutoff", that is "LayerBFilterCutoff".
    for (int i = 0; i < LayerParam::numLayerParameters; ++i)
    {
        t.ids[0][(size_t) i] = juce::String ("LayerA") + suffixes[i];
        t.ids[1][(size_t) i] = juce::String ("LayerB") + suffixes[i];
    }

    return t;
}();
