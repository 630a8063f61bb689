#pragma once

#include "engine/Lyrn2_ElastiqueProcessor.h"

#include <atomic>
#include <memory>
#include <mutex>

/** The two wrapper slots of a time-stretch voice and the index of the active one: a rebuild
    builds into the idle slot, flips the index and destroys the wrapper it replaced, so the
    voice always holds exactly one wrapper after its first rebuild.

    Rebuilds come from prepareToPlay (a rate change) and from the message thread (an algorithm
    change); they take turns under one lock, and the rate an algorithm change uses is the last
    one given here. The audio thread only reads the active slot, and a wrapper it reads stays
    valid until the next rebuild: a voice that rendered through one would have to keep rebuilds
    and its render apart (the instrument's time-stretch voices never render). */
class TimeStretchSlots
{
public:
    TimeStretchSlots (juce::AudioProcessorValueTreeState& parameterTree, TrwSampleOsc* source, float initialRate = 44100.0f);
    ~TimeStretchSlots();

    /** A new wrapper at this rate, in its default mode. */
    void rebuildForSampleRate (float rate);
    /** A new wrapper in this mode, at the last rate (truncated to whole Hz). */
    void rebuildForAlgorithm (int mode);

    /** Null until the first rebuild. */
    Lyrn2_ElastiqueProcessor* getActive() const noexcept { return slots[static_cast<size_t> (active.load())].get(); }
    /** For checks while no rebuild runs. */
    int getNumWrappers() const noexcept;
    float getRate() const noexcept { return rate.load(); }

private:
    template <typename Configure>
    void rebuild (Configure&& configure);

    juce::AudioProcessorValueTreeState& parameters;
    TrwSampleOsc* const source;
    std::atomic<float> rate;

    std::mutex rebuildLock;
    std::unique_ptr<Lyrn2_ElastiqueProcessor> slots[2];
    std::atomic<int> active { 0 };

    JUCE_DECLARE_NON_COPYABLE (TimeStretchSlots)
};
