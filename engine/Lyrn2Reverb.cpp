#include "engine/Lyrn2Reverb.h"

Lyrn2Reverb::Lyrn2Reverb (juce::AudioProcessorValueTreeState& parameterTree, float rate)
    : corvane::AudioProcessorBase (parameterTree, rate)
{
}

void Lyrn2Reverb::applyPreset (int) {}

void Lyrn2Reverb::prepare (double hostSampleRate, int)
{
    setSampleRate (static_cast<float> (hostSampleRate));
}

void Lyrn2Reverb::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    processQueuedParameters (numSamples);

    if (resetPending.exchange (false))
        reset();

    trace.record (buffer, 0, numSamples);
}

void Lyrn2Reverb::reset()
{
    ++trace.resets;
}
