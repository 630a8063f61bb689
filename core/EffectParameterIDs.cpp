/*
 * Each call builds a fresh array of one effect's parameter IDs, with the on/off state last. The
 * strings are plain literals, so each has to be spelt exactly as the parameter it names.
 */
#include "core/EffectParameterIDs.h"

juce::StringArray makePhaserParameterIDs()
{
    return { "PhaserRate", "PhaserSync", "PhaserDepth", "PhaserCentreFreq",
             "PhaserRes", "PhaserMode", "PhaserMix", "PhaserState" };
}

juce::StringArray makeChorusParameterIDs()
{
    return { "ChorusRate", "ChorusDepth", "ChorusMode", "ChorusMix", "ChorusState" };
}

juce::StringArray makeEnsembleParameterIDs()
{
    return { "EnsembleVoices", "EnsembleDetune", "EnsembleMix", "EnsembleTone", "EnsembleType", "EnsembleState" };
}

juce::StringArray makeReverbParameterIDs()
{
    return { "ReverbPredelay", "ReverbSize", "ReverbDecay", "ReverbModFrequency",
             "ReverbModDepth", "ReverbDamping", "ReverbMix", "ReverbState" };
}
