#include "browser/KvJuce_TaskRun.h"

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
    if (onMessageThread == nullptr)
        return;

    {
        const juce::ScopedLock guard (lock);

        if (heldByTask)
        {
            deliveries.push_back (std::move (onMessageThread));
            return;
        }
    }

    post (std::move (onMessageThread));
}

bool KvJuce_TaskRun::waitForFinish (int timeoutMs) const
{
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

    {
        const juce::ScopedLock guard (lock);
        heldByTask = false;
        pending = std::exchange (deliveries, {});
    }

    for (auto& d : pending)
        post (std::move (d));
}

void KvJuce_TaskRun::finish()
{
    finished = true;
    finishedEvent.signal();
}

void KvJuce_TaskRun::post (std::function<void()> onMessageThread)
{
    // Without a message thread nothing else can be using what it touches.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        onMessageThread();
    else
        juce::MessageManager::callAsync (std::move (onMessageThread));
}
