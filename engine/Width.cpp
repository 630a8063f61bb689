#include "engine/Width.h"

Width::Width (int delaySamples, juce::AudioProcessorValueTreeState& parameterTree, float rate)
    : corvane::AudioProcessorBase (parameterTree, rate), delay (delaySamples)
{
}

void Width::process (juce::AudioBuffer<float>& bus, int startSample, int numSamples)
{
    processQueuedParameters (numSamples);
    trace.record (bus, startSample, numSamples);
}
