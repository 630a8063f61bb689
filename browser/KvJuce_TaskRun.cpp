/*
 * Carries one run's shared state between the worker and the message thread. While the task holds
 * the run, deliver keeps each closure in deliveries for takeDeliveries. After letGo, the ones kept
 * and every later one go through sendLate to the keeper's LateDeliveries, or straight to the
 * message thread when no keeper was set. LateDeliveries queues under queueLock and drains in
 * batches under runLock, so close waits for a drain under way. finish sets the flag and then
 * signals the event that waitForFinish waits on.
 */
#include "browser/KvJuce_TaskRun.h"

namespace
{
bool hasMessageThread()
{
    // Asks without creating a manager, so this check never brings one into being.
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}
} // namespace

//==============================================================================
void KvJuce_TaskRun::LateDeliveries::add (std::function<void()> onMessageThread)
{
    {
        const std::lock_guard<std::mutex> guard (queueLock);

        // After close the delivery is dropped, and the queue stays empty.
        if (closed)
            return;

        // Each add posts its own message; a message that finds the queue already drained returns
        // at once.
        queue.push_back (std::move (onMessageThread));
    }

    // Without a message thread nothing else can be using what it touches.
    if (! hasMessageThread())
        runAll();
    else
        juce::MessageManager::callAsync ([self = shared_from_this()] { self->runAll(); });
}

void KvJuce_TaskRun::LateDeliveries::runAll()
{
    // One drain at a time, so batches run in queue order even when the message thread and the
    // owner's runAll overlap.
    const std::lock_guard<std::mutex> running (runLock);

    // Loops because deliveries added while a batch runs land in queue; it stops only on finding
    // queue empty.
    for (;;)
    {
        std::vector<std::function<void()>> batch;

        {
            const std::lock_guard<std::mutex> guard (queueLock);

            // Only close sets closed, and close holds runLock, so within one runAll closed is true
            // only if it was set before the call.
            if (closed || queue.empty())
                return;

            // The queue is swapped out under queueLock and run outside it, so add on other threads
            // never waits for a delivery to finish.
            batch = std::exchange (queue, {});
        }

        for (auto& delivery : batch)
            delivery();
    }
}

void KvJuce_TaskRun::LateDeliveries::close()
{
    // Waits for a runAll under way: what it runs may touch what goes next.
    const std::lock_guard<std::mutex> running (runLock);
    // Same lock order as runAll, runLock then queueLock; the queued deliveries are dropped unrun.
    const std::lock_guard<std::mutex> guard (queueLock);
    closed = true;
    queue.clear();
}

// A snapshot: an add on another thread may change it right after.
bool KvJuce_TaskRun::LateDeliveries::isEmpty() const
{
    const std::lock_guard<std::mutex> guard (queueLock);
    return queue.empty();
}

//==============================================================================
KvJuce_TaskRun::KvJuce_TaskRun (juce::String taskTitle) : title (std::move (taskTitle)) {}

// statusText is written by the worker and read by the busy alert, so both sides take lock.
void KvJuce_TaskRun::setStatusText (const juce::String& text)
{
    const juce::ScopedLock guard (lock);
    statusText = text;
}

juce::String KvJuce_TaskRun::getStatusText() const
{
    const juce::ScopedLock guard (lock);
    return statusText;
}

void KvJuce_TaskRun::deliver (std::function<void()> onMessageThread)
{
    // A null delivery is dropped, so no queue ever holds an empty function to call.
    if (onMessageThread == nullptr)
        return;

    std::shared_ptr<LateDeliveries> late;

    {
        const juce::ScopedLock guard (lock);

        // letGo flips heldByTask under the same lock, so a delivery lands in deliveries before
        // letGo takes them, or goes late after; none falls between.
        if (heldByTask)
        {
            deliveries.push_back (std::move (onMessageThread));
            return;
        }

        // The keeper is copied under lock and used outside it, since add may run deliveries at
        // once.
        late = lateDeliveries;
    }

    sendLate (std::move (onMessageThread), late);
}

bool KvJuce_TaskRun::waitForFinish (int timeoutMs) const
{
    // A negative timeout waits without limit, as with WaitableEvent::wait; the event is
    // manual-reset, so once signalled every later wait returns at once.
    return hasFinished() || finishedEvent.wait ((double) timeoutMs);
}

std::vector<std::function<void()>> KvJuce_TaskRun::takeDeliveries()
{
    const juce::ScopedLock guard (lock);
    return std::exchange (deliveries, {});
}

void KvJuce_TaskRun::letGo()
{
    std::vector<std::function<void()>> pending;
    std::shared_ptr<LateDeliveries> late;

    {
        const juce::ScopedLock guard (lock);
        // From here deliver goes straight to sendLate; the ones still held go late below, in the
        // order delivered.
        heldByTask = false;
        pending = std::exchange (deliveries, {});
        late = lateDeliveries;
    }

    for (auto& d : pending)
        sendLate (std::move (d), late);
}

bool KvJuce_TaskRun::isLetGo() const
{
    const juce::ScopedLock guard (lock);
    return ! heldByTask;
}

void KvJuce_TaskRun::setLateDeliveries (std::shared_ptr<LateDeliveries> late)
{
    const juce::ScopedLock guard (lock);
    lateDeliveries = std::move (late);
}

void KvJuce_TaskRun::finish()
{
    // finished is set before the signal, so a waiter woken by the event finds hasFinished true.
    finished = true;
    finishedEvent.signal();
}

void KvJuce_TaskRun::sendLate (std::function<void()> onMessageThread, const std::shared_ptr<LateDeliveries>& late)
{
    // Without a keeper: run at once when there is no message thread, otherwise posted with
    // callAsync.
    if (late != nullptr)
        late->add (std::move (onMessageThread));
    else if (! hasMessageThread())
        onMessageThread();
    else
        juce::MessageManager::callAsync (std::move (onMessageThread));
}
