#pragma once

#include "core/ForkSafeAllocator.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** A juce::AudioBuffer<float> whose samples lie in the ForkSafeHeap.

    setSize takes the place of AudioBuffer's, with its rules for content and the
    cleared flag; within the largest size set so far it only moves the channel
    pointers (no allocation: the audio thread may call it), beyond that it
    allocates. Channels keep their places, so content survives any resize within
    that room. At most 31 channels (AudioBuffer then keeps its channel list inline).

    Pass it on as a juce::AudioBuffer<float>& only to code that does not resize it:
    AudioBuffer's own setSize would move the samples to the ordinary heap. */
class ForkSafeAudioBuffer : public juce::AudioBuffer<float>
{
public:
    ForkSafeAudioBuffer() = default;
    ForkSafeAudioBuffer (int numChannels, int numSamples) { setSize (numChannels, numSamples); }

    ForkSafeAudioBuffer (const ForkSafeAudioBuffer&) = delete;
    ForkSafeAudioBuffer& operator= (const ForkSafeAudioBuffer&) = delete;

    void setSize (int newNumChannels, int newNumSamples, bool keepExistingContent = false,
                  bool clearExtraSpace = false, bool avoidReallocating = false);

private:
    ForkSafeVector<float> samples;
    int roomChannels = 0, roomSamples = 0;
};
} // namespace corvane
