#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

/** One run of a busy task's work: what the worker doing it and the task
    showing it share. Either may let go first; the run lives while one of
    them holds it.

    The work looks at threadShouldExit() between steps, writes progress (0 to
    1) and the status text, and hands to deliver() what the message thread
    must do with its result. The task runs those deliveries on the message
    thread before its completion, so the completion always sees the result in
    place; once the task has let go (its window closed), they are posted to
    the message thread instead. A delivery therefore touches only what
    outlives the window, through weak references. */
class KvJuce_TaskRun
{
public:
    using Work = std::function<void (KvJuce_TaskRun&)>;

    KvJuce_TaskRun() = default;

    /** Any thread. */
    bool threadShouldExit() const noexcept { return exitSignalled.load(); }
    void signalThreadShouldExit() noexcept { exitSignalled = true; }

    /** Written by the work, shown by the task's busy alert. */
    std::atomic<double> progress { 0.0 };

    void setStatusText (const juce::String& text);
    juce::String getStatusText() const;

    /** Worker: onMessageThread runs on the message thread after the work has
        returned, before the task's completion; once the task has let go, as
        soon as the message thread comes to it. */
    void deliver (std::function<void()> onMessageThread);

    /** True once the work has returned (or never started). */
    bool hasFinished() const noexcept { return finished.load(); }
    bool waitForFinish (int timeoutMs) const;

    //==============================================================================
    /** The task's side, message thread: the deliveries made so far. */
    std::vector<std::function<void()>> takeDeliveries();
    /** The task's side: it lets go; deliveries made and to come are posted. */
    void letGo();
    /** The worker's side: the work has returned. */
    void finish();

private:
    static void post (std::function<void()> onMessageThread);

    std::atomic<bool> exitSignalled { false }, finished { false };
    juce::WaitableEvent finishedEvent { true };
    juce::CriticalSection lock;
    juce::String statusText;
    std::vector<std::function<void()>> deliveries;
    bool heldByTask = true;

    JUCE_DECLARE_NON_COPYABLE (KvJuce_TaskRun)
};
