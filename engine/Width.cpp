/*
 * Delays one channel of the effect bus in place while the "Width" switch is on. process reads the
 * queued parameters, then the switch, and clears the line on each off-to-on change so stale
 * samples never play. processDelay can also be called directly, bypassing the switch, and it feeds
 * the optional trace first.
 */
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

bool Width::readSwitch()
{
    return widthSwitch.getNextValue() != 0.0f;
}

void Width::process (juce::AudioBuffer<float>& bus, int startSample, int numSamples)
{
    processQueuedParameters (numSamples);
    const bool on = readSwitch();

    // What the line held when it was last on is not played again.
    if (on && ! wasOn)
        silence();

    wasOn = on;

    if (on)
        processDelay (bus, startSample, numSamples);
}

void Width::processDelay (juce::AudioBuffer<float>& bus, int startSample, int numSamples) noexcept
{
    if (trace != nullptr)
        trace->record (bus, startSample, numSamples);

    if (bus.getNumChannels() == 0 || numSamples <= 0)
        return;

    auto* channel = bus.getWritePointer (bus.getNumChannels() > 1 ? 1 : 0, startSample);
    delay.process (channel, channel, numSamples);
}
