#include "engine/Lyrn2Reverb.h"

Lyrn2Reverb::Lyrn2Reverb (juce::AudioProcessorValueTreeState& parameterTree, double rate)
    : corvane::AudioProcessorBase (parameterTree, rate)
{
}

void Lyrn2Reverb::applyPreset (int) {}
