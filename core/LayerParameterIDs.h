#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The 42 parameters of a layer are named by a layer (0 = A, 1 = B) and an
    index 0..41; this is not the host order. */
namespace LayerParam
{
enum Index
{
    Tune, Detune, Pan, Level, PitchBendRange, LowNote, HighNote,
    LFORate, LFOAmount, LFOSync, LFOShape, LFOTarget, LFOFadeIn, LFOSmooth,
    FilterType, FilterCutoff, FilterResonance, FilterMode, FilterEnvelopeAmount,
    FilterEnvelopeAttack, FilterEnvelopeDecay, FilterEnvelopeSustain, FilterEnvelopeRelease,
    FilterTracking,
    AmpEnvelopeAttack, AmpEnvelopeDecay, AmpEnvelopeSustain, AmpEnvelopeRelease,
    VelocityToVolume, VelocityToVCF, AftertouchToVCF, AftertouchToBrake,
    WowSpeed, WowLevel, FlutterSpeed, FlutterLevel, Instability,
    EQLowGain, EQMidGain, EQHighGain, EQLowCrossover, EQHighCrossover,
    numLayerParameters
};
static_assert (numLayerParameters == 42);
} // namespace LayerParam

/** Process-wide table of layer parameter IDs, [layer][index]. Built during
    static initialisation, never modified; read it only after that. */
struct LayerParameterIDTable
{
    const juce::String& operator() (int layer, int index) const noexcept { return ids[(size_t) layer][(size_t) index]; }
    const juce::String* operator[] (int layer) const noexcept { return ids[(size_t) layer].data(); }

    std::array<std::array<juce::String, LayerParam::numLayerParameters>, 2> ids;
};

/** layerParameterIDs[layer][index] -> "LayerA..." / "LayerB...". */
extern const LayerParameterIDTable layerParameterIDs;

/** The suffix of each layer parameter, e.g. "FilterCutoff". */
const char* getLayerParameterSuffix (int index) noexcept;
