/*
 * Swaps time-stretch wrappers between two slots. Each rebuild runs under rebuildLock: it builds
 * and configures a wrapper in the idle slot, publishes it by storing that slot's index, then frees
 * the old one. The stored rate is kept for later algorithm rebuilds.
 */
#include "engine/TimeStretchSlots.h"

TimeStretchSlots::TimeStretchSlots (juce::AudioProcessorValueTreeState& parameterTree, TrwSampleOsc* sourceOscillator, float initialRate)
    : parameters (parameterTree), source (sourceOscillator), rate (initialRate)
{
}

TimeStretchSlots::~TimeStretchSlots() = default;

// Frees the wrapper the audio thread would reset for a time-stretch note; no
// sound of the instrument starts one (checked beside Lyrn2AudioProcessor's roots).
template <typename Configure>
void TimeStretchSlots::rebuild (Configure&& configure)
{
    const int idle = 1 - active.load();
    slots[idle] = std::make_unique<Lyrn2_ElastiqueProcessor> (parameters, source);
    // Configuring before the index is stored means getActive never returns a wrapper that is still
    // being set up.
    configure (*slots[idle]);
    active.store (idle);
    // Frees the replaced wrapper; on the first rebuild this slot is already empty.
    slots[1 - idle].reset();
}

void TimeStretchSlots::rebuildForSampleRate (float newRate)
{
    const std::lock_guard<std::mutex> lock (rebuildLock);
    rate.store (newRate);
    rebuild ([newRate] (Lyrn2_ElastiqueProcessor& wrapper) { wrapper.setSampleRate (newRate); });
}

void TimeStretchSlots::rebuildForAlgorithm (int mode)
{
    const std::lock_guard<std::mutex> lock (rebuildLock);
    // The rate is truncated, so 44100.9 Hz is passed as 44100.
    const int wholeRate = static_cast<int> (rate.load());
    rebuild ([wholeRate, mode] (Lyrn2_ElastiqueProcessor& wrapper) { wrapper.setAlgorithm (wholeRate, mode); });
}

int TimeStretchSlots::getNumWrappers() const noexcept
{
    return (slots[0] != nullptr ? 1 : 0) + (slots[1] != nullptr ? 1 : 0);
}
