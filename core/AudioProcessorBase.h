#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane
{
/** Base of every DSP unit that follows host parameters. */
class AudioProcessorBase
{
public:
    AudioProcessorBase (juce::AudioProcessorValueTreeState& parameterTree, double sampleRate);
    virtual ~AudioProcessorBase();

    virtual void setSampleRate (double newSampleRate);
    virtual void updateAllParameters (int numSamples);
    virtual void processQueuedParameters (int numSamples);

    double getSampleRate() const noexcept { return sampleRate; }

protected:
    juce::AudioProcessorValueTreeState& parameters;
    double sampleRate;
};
} // namespace corvane
