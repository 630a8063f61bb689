#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** One run of a busy task's work: what the worker doing it and the task
    showing it share. Either may let go first; the run lives while one of
    them holds it.

    The work looks at threadShouldExit() between steps, writes progress (0 to
    1) and the status text, and hands to deliver() what the message thread
    must do with its result. The task runs those deliveries on the message
    thread before its completion, so the completion always sees the result in
    place. Once the task has let go (its window closed), they go to the
    keeper's late deliveries: posted to the message thread, and run by the
    keeper's owner before what they touch goes, whichever comes first. A
    delivery therefore touches only what the keeper's owner keeps, through
    weak references. */
class KvJuce_TaskRun
{
public:
    using Work = std::function<void (KvJuce_TaskRun&)>;

    /** What runs let go by their tasks delivered: each runs once, in the
        order delivered, either from the message it posts or from the
        owner's runAll, and none after close(). */
    class LateDeliveries : public std::enable_shared_from_this<LateDeliveries>
    {
    public:
        /** Any thread: queues the delivery and posts a message that runs the
            queue (without a message thread, runs it at once). */
        void add (std::function<void()> onMessageThread);

        /** Runs what is queued, unless closed: the message thread, or the
            owner's at its end (one runAll at a time). */
        void runAll();

        /** Nothing queued or added later runs any more. */
        void close();

        bool isEmpty() const;

    private:
        mutable std::mutex queueLock;
        std::mutex runLock;
        std::vector<std::function<void()>> queue;
        bool closed = false;
    };

    explicit KvJuce_TaskRun (juce::String title = {});

    /** The title of the task that started the run (its busy alert's). */
    const juce::String& getTitle() const noexcept { return title; }

    /** Any thread. */
    bool threadShouldExit() const noexcept { return exitSignalled.load(); }
    void signalThreadShouldExit() noexcept { exitSignalled = true; }

    /** Written by the work, shown by the task's busy alert. */
    std::atomic<double> progress { 0.0 };

    void setStatusText (const juce::String& text);
    juce::String getStatusText() const;

    /** Worker: onMessageThread runs on the message thread after the work has
        returned, before the task's completion; once the task has let go, as
        a late delivery. */
    void deliver (std::function<void()> onMessageThread);

    /** True once the work has returned (or never started). */
    bool hasFinished() const noexcept { return finished.load(); }
    bool waitForFinish (int timeoutMs) const;

    //==============================================================================
    /** The task's side, message thread: the deliveries made so far. */
    std::vector<std::function<void()>> takeDeliveries();
    /** The task's side: it lets go; deliveries made and to come are late. */
    void letGo();
    bool isLetGo() const;
    /** The keeper's side, before the work starts: where late deliveries go
        (without one they are posted to the message thread). */
    void setLateDeliveries (std::shared_ptr<LateDeliveries> late);
    /** The worker's side: the work has returned. */
    void finish();

private:
    void sendLate (std::function<void()> onMessageThread, const std::shared_ptr<LateDeliveries>& late);

    const juce::String title;
    std::atomic<bool> exitSignalled { false }, finished { false };
    juce::WaitableEvent finishedEvent { true };
    juce::CriticalSection lock;
    juce::String statusText;
    std::vector<std::function<void()>> deliveries;
    std::shared_ptr<LateDeliveries> lateDeliveries;
    bool heldByTask = true;

    JUCE_DECLARE_NON_COPYABLE (KvJuce_TaskRun)
};
