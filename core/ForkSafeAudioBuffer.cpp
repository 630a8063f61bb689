/*
 * Keeps samples in a ForkSafeVector sized to the largest channel count and length requested so
 * far. Channels sit at a fixed stride of roomSamples, and the AudioBuffer base is pointed at them
 * through setDataToReferTo. The stride changes only on growth, so a resize within room moves no
 * sample and allocates nothing.
 */
#include "core/ForkSafeAudioBuffer.h"

#include <algorithm>

namespace corvane
{
void ForkSafeAudioBuffer::setSize (int newNumChannels, int newNumSamples, bool keepExistingContent,
                                   bool clearExtraSpace, bool)
{
    jassert (newNumChannels >= 0 && newNumChannels < 32 && newNumSamples >= 0);

    const int oldChannels = getNumChannels(), oldSamples = getNumSamples();

    // An unchanged size returns early and keeps the cleared flag as it was.
    if (newNumChannels == oldChannels && newNumSamples == oldSamples)
        return;

    // Read now, because setDataToReferTo below resets the flag.
    const bool wasClear = hasBeenCleared();

    if (newNumChannels > roomChannels || newNumSamples > roomSamples)
    {
        const int channels = juce::jmax (newNumChannels, roomChannels);
        const int stride = juce::jmax (newNumSamples, roomSamples);
        // At least one float, so data() is never null. With room for 2 channels of 512, a request
        // for 4 channels of 256 gives 4 channels with a stride of 512, so 2048 zeroed floats.
        ForkSafeVector<float> grown (juce::jmax ((size_t) 1, (size_t) channels * (size_t) stride), 0.0f);

        // New storage starts zeroed, so a cleared buffer needs no copy.
        if (keepExistingContent && ! wasClear)
            for (int c = 0; c < juce::jmin (oldChannels, newNumChannels); ++c)
                std::copy_n (getReadPointer (c), juce::jmin (oldSamples, newNumSamples), grown.data() + (size_t) c * (size_t) stride);

        samples.swap (grown);
        roomChannels = channels;
        roomSamples = stride;
    }

    float* channelStarts[32] {};

    for (int c = 0; c < newNumChannels; ++c)
        channelStarts[c] = samples.data() + (size_t) c * (size_t) roomSamples;

    // Refers to the samples, and so no longer counts as cleared.
    setDataToReferTo (channelStarts, newNumChannels, newNumSamples);

    // Restores the cleared state that setDataToReferTo dropped.
    if (wasClear)
    {
        clear();
    }
    else if (clearExtraSpace)
    {
        for (int c = 0; c < newNumChannels; ++c)
        {
            // With 2 channels of 512 kept and 4 channels of 1024 requested, channels 0 and 1 are
            // zeroed from sample 512 and channels 2 and 3 from 0.
            const int kept = keepExistingContent && c < oldChannels ? juce::jmin (oldSamples, newNumSamples) : 0;
            std::fill (channelStarts[c] + kept, channelStarts[c] + newNumSamples, 0.0f);
        }
    }
}
} // namespace corvane
