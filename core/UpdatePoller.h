#pragma once

#include "core/ForkSafe.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace corvane
{
class PolledUpdate;

/** The one timer that runs every PolledUpdate asked for: shared by every
    instance through juce::SharedResourcePointer, it sweeps the registered
    updates about every 30 ms on the message thread.

    While an editor is on screen its window's display refresh sweeps instead
    (sweepOnDisplayRefresh, at the refresh rate): the timer then only checks
    every watchdogMs that those sweeps still come, and takes over again when
    they stop or the editor says they end. An idle open editor so adds no
    wake-ups of its own to the ones its window has anyway, and a sweep with
    nothing asked for since the last one returns without walking the list.

    The list is guarded by a lock that the audio thread never takes (it only
    sets flags). A callback may trigger, create or destroy updates, its own
    included. */
class UpdatePoller : private juce::Timer,
                     public ForkSafe // the audio thread notes its requests
{
public:
    static constexpr int intervalMs = 30;
    static constexpr int watchdogMs = 500;

    UpdatePoller();
    ~UpdatePoller() override;

    void add (PolledUpdate* update);
    void remove (PolledUpdate* update);

    /** Message thread: runs every pending update now, as the next tick would. */
    void runPending();

    /** Any thread, lock-free: an update has been asked for (PolledUpdate::trigger,
        after setting its own flag). */
    void noteRequest() noexcept { requested.store (true, std::memory_order_release); }

    /** Message thread, at a window's display refresh: sweeps, and lets the
        timer idle while these keep coming. */
    void sweepOnDisplayRefresh();

    /** Message thread: a window's refresh sweeps end (its editor closes);
        the timer takes over at once. */
    void displaySweepsEnded();

    /** True while display refreshes do the sweeping. */
    bool isDrivenByDisplay() const { return getTimerInterval() == watchdogMs; }

    /** Lock-free: true when called on the thread the timer last ran on (the
        message thread). */
    bool isMessageThread() const noexcept
    {
        return messageThread.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }

private:
    void timerCallback() override;

    juce::CriticalSection lock;
    juce::Array<PolledUpdate*> updates;
    int sweepPosition = -1; // the update being run, moved back by removals before it
    std::atomic<juce::Thread::ThreadID> messageThread { nullptr };
    std::atomic<bool> requested { false };
    juce::uint32 lastDisplaySweep = 0;

    JUCE_DECLARE_NON_COPYABLE (UpdatePoller)
};
} // namespace corvane
