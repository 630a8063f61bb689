#include "core/AudioProcessorBase.h"

namespace corvane
{
AudioProcessorBase::AudioProcessorBase (juce::AudioProcessorValueTreeState& parameterTree, double rate)
    : parameters (parameterTree), sampleRate (rate)
{
}

AudioProcessorBase::~AudioProcessorBase() = default;

void AudioProcessorBase::setSampleRate (double newSampleRate) { sampleRate = newSampleRate; }
void AudioProcessorBase::updateAllParameters (int) {}
void AudioProcessorBase::processQueuedParameters (int) {}
} // namespace corvane
