#pragma once

#include "core/ForkSafeBox.h"
#include "core/UpdatePoller.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace corvane
{
/** A message-thread callback that any thread may ask for, the audio thread
    included.

    Asking (trigger) only sets atomic flags (its own and the poller's): no
    lock, no allocation, no message. One timer shared by every instance
    (UpdatePoller, about every 30 ms on the message thread) runs each
    callback whose flag it finds set, so requests that arrive between two
    ticks are merged into one call. This replaces juce::AsyncUpdater wherever
    the audio thread asks: in JUCE 7.0.5 triggering one takes the message
    queue's lock and may grow its array.

    Created and destroyed on any thread but the audio thread; once the
    destructor has returned, the callback no longer runs. */
class PolledUpdate
{
public:
    explicit PolledUpdate (std::function<void()> callbackToRun);
    ~PolledUpdate();

    PolledUpdate (const PolledUpdate&) = delete;
    PolledUpdate& operator= (const PolledUpdate&) = delete;

    /** Any thread: the callback runs at the next tick. */
    void trigger() noexcept
    {
        pending->store (true, std::memory_order_release);
        poller->noteRequest();
    }

    /** Any thread: a request not yet run is dropped. */
    void cancel() noexcept { pending->store (false, std::memory_order_release); }

    bool isPending() const noexcept { return pending->load (std::memory_order_acquire); }

    /** Message thread: runs the callback now when it was asked for. */
    void handleIfPending();

    /** Any thread, without a lock: true on the message thread (once the shared timer
        has learnt which thread that is: at its creation or its first tick). */
    bool isOnMessageThread() const noexcept { return poller->isMessageThread(); }

private:
    std::function<void()> callback;
    ForkSafeBox<std::atomic<bool>> pending { false }; // the audio thread sets it
    juce::SharedResourcePointer<UpdatePoller> poller;
};
} // namespace corvane
