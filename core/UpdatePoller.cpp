#include "core/UpdatePoller.h"

#include "core/PolledUpdate.h"

namespace corvane
{
UpdatePoller::UpdatePoller()
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        if (mm->isThisTheMessageThread())
            messageThread.store (juce::Thread::getCurrentThreadId());

    startTimer (intervalMs);
}

UpdatePoller::~UpdatePoller()
{
    stopTimer();
}

void UpdatePoller::add (PolledUpdate* update)
{
    const juce::ScopedLock guard (lock);
    updates.add (update);
}

void UpdatePoller::remove (PolledUpdate* update)
{
    const juce::ScopedLock guard (lock);
    const auto index = updates.indexOf (update);

    if (index < 0)
        return;

    updates.remove (index);

    if (index <= sweepPosition)
        --sweepPosition;
}

void UpdatePoller::timerCallback()
{
    messageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    // Refresh sweeps stopped without notice (a window taken off screen): back to the ticks.
    if (isDrivenByDisplay() && juce::Time::getMillisecondCounter() - lastDisplaySweep > (juce::uint32) (2 * intervalMs))
        startTimer (intervalMs);

    // Last: a callback may destroy this poller.
    runPending();
}

void UpdatePoller::sweepOnDisplayRefresh()
{
    messageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    lastDisplaySweep = juce::Time::getMillisecondCounter();

    if (! isDrivenByDisplay())
        startTimer (watchdogMs);

    // Last: a callback may destroy this poller.
    runPending();
}

void UpdatePoller::displaySweepsEnded()
{
    if (isDrivenByDisplay())
        startTimer (intervalMs);
}

void UpdatePoller::runPending()
{
    // Cleared before the walk: a request made meanwhile is seen by this walk or the next.
    if (! requested.exchange (false, std::memory_order_acq_rel))
        return;

    // A callback may destroy the last update, and with it this poller.
    const juce::SharedResourcePointer<UpdatePoller> keepAlive;
    const juce::ScopedLock guard (lock);

    // Nested sweeps (a callback pumping the message loop) finish the outer one.
    const auto outer = sweepPosition;

    for (sweepPosition = 0; sweepPosition < updates.size(); ++sweepPosition)
        updates.getUnchecked (sweepPosition)->handleIfPending();

    sweepPosition = outer;
}
} // namespace corvane
