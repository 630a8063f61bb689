/*
 * Bound mirrors are kept in binding order, and each mirror's slot is its index, which is what both
 * queues carry. processQueuedParameters drains the change queue first. If that queue overflowed,
 * it resynchronises every mirror before moving on to the ramp queue. If the ramp queue overflowed,
 * every mirror resumes its ramp.
 */
#include "core/AudioProcessorBase.h"

namespace corvane
{
AudioProcessorBase::AudioProcessorBase (juce::AudioProcessorValueTreeState& parameterTree, float rate)
    : parameters (parameterTree), sampleRate (rate)
{
}

AudioProcessorBase::~AudioProcessorBase() = default;

void AudioProcessorBase::setSampleRate (float newSampleRate)
{
    sampleRate = newSampleRate;

    // Mirrors bound later are prepared by initialiseParameter with the rate stored here.
    for (auto* p : boundParameters)
        p->prepare (newSampleRate);
}

void AudioProcessorBase::updateAllParameters (int numSamples)
{
    for (auto* p : boundParameters)
        p->update (static_cast<float> (numSamples));
}

void AudioProcessorBase::processQueuedParameters (int numSamples)
{
    const auto n = static_cast<float> (numSamples);

    // The slot indexes boundParameters directly, since initialiseParameter gives each mirror its
    // position as its slot.
    changeQueue.drain ([this, n] (std::uint32_t slot) { boundParameters[slot]->update (n); });

    // Changes that found the queue full are still in their mirrors' targets:
    // deliver them now, after the ones that made it into the queue.
    if (changeQueue.takeOverflow())
        for (auto* p : boundParameters)
            p->resynchronise (n);

    // Ramp steps come after all changes, so a glide steps from the values just applied.
    rampQueue.drain ([this, n] (std::uint32_t slot) { boundParameters[slot]->update (n); });

    if (rampQueue.takeOverflow())
        for (auto* p : boundParameters)
            p->resumeRamp();
}

void AudioProcessorBase::startAtTargets() noexcept
{
    for (auto* p : boundParameters)
        p->startAtTarget();
}

// The mirror is prepared and attached before the check. If its ID finds no host parameter, it
// keeps no owner or slot and is left out of boundParameters, so no update, queue or overflow pass
// ever reaches it.
void AudioProcessorBase::initialiseParameter (Parameter& parameter, std::function<void (float)> onChange,
                                              const juce::String& id)
{
    parameter.onChange = std::move (onChange);
    parameter.id = id;
    parameter.prepare (sampleRate);
    parameter.attach (parameters, id);

    if (parameter.getHostParameter() == nullptr)
        return;

    parameter.owner = this;
    parameter.slot = static_cast<std::uint32_t> (boundParameters.size());
    boundParameters.push_back (&parameter);
}
} // namespace corvane
