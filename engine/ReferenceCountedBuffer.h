#pragma once

#include "core/ForkSafe.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** One decoded sample, shared by its sound and by every oscillator reading it;
    the last reference frees it. The audio thread counts references: the object is
    fork-safe, its samples (only read there) are not. */
class ReferenceCountedBuffer : public juce::ReferenceCountedObject,
                               public corvane::ForkSafe
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ReferenceCountedBuffer>;

    ReferenceCountedBuffer (const juce::String& nameToUse, int numChannels, int numSamples);
    ~ReferenceCountedBuffer() override;

    const juce::String& getName() const noexcept                { return name; }
    juce::AudioBuffer<float>& getAudioSampleBuffer() noexcept   { return buffer; }
    const juce::AudioBuffer<float>& getAudioSampleBuffer() const noexcept { return buffer; }

    int position = 0;

private:
    juce::String name;
    juce::AudioBuffer<float> buffer;

    JUCE_DECLARE_NON_COPYABLE (ReferenceCountedBuffer)
};
