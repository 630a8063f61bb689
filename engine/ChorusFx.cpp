#include "engine/ChorusFx.h"

ChorusFx::ChorusFx (juce::AudioProcessorValueTreeState& parameterTree)
    : corvane::AudioProcessorBase (parameterTree, 44100.0)
{
}
