#include "engine/ChorusFx.h"

ChorusFx::ChorusFx (juce::AudioProcessorValueTreeState& parameterTree)
    : corvane::AudioProcessorBase (parameterTree, 44100.0f)
{
}

void ChorusFx::prepare (int maximumBlockSize)
{
    maximumBlock = maximumBlockSize;
}

void ChorusFx::process (int startSample, int numSamples, int numChannels, juce::AudioBuffer<float>& buffer)
{
    trace.record (buffer.getArrayOfReadPointers(), juce::jmin (numChannels, buffer.getNumChannels()), startSample, numSamples);
}
