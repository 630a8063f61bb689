#include "engine/Width.h"

Width::Width (int delaySamples, juce::AudioProcessorValueTreeState& parameterTree, float rate)
    : corvane::AudioProcessorBase (parameterTree, rate),
      delay (static_cast<std::uint32_t> (juce::jmax (1, delaySamples)))
{
    // The switch is read as each block is processed: no callback.
    initialiseParameter (widthSwitch, {}, "Width");
}

Width::~Width() = default;

void Width::setSampleRate (float newSampleRate)
{
    delay.clear();
    corvane::AudioProcessorBase::setSampleRate (newSampleRate);
}

void Width::process (juce::AudioBuffer<float>& bus, int startSample, int numSamples)
{
    processQueuedParameters (numSamples);
    trace.record (bus, startSample, numSamples);

    if (widthSwitch.getNextValue() == 0.0f || bus.getNumChannels() == 0 || numSamples <= 0)
        return;

    auto* channel = bus.getWritePointer (bus.getNumChannels() > 1 ? 1 : 0, startSample);
    delay.process (channel, channel, numSamples);
}
