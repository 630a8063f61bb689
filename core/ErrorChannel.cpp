/*
 * Collects reported messages in a locked array and passes new ones to listeners on the message
 * thread. delivered counts the messages already handed on; handleAsyncUpdate sends only those past
 * it, then advances it. So each message goes out once, however many reports fold into one async
 * callback.
 */
#include "core/ErrorChannel.h"

namespace corvane
{
ErrorChannel::~ErrorChannel()
{
    // Cancelling first keeps a queued callback from delivering while the object is being
    // destroyed.
    cancelPendingUpdate();
}

void ErrorChannel::report (const juce::String& message)
{
    {
        const juce::ScopedLock guard (lock);
        messages.add (message);
    }

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // On the message thread, delivery is immediate. With no MessageManager, nothing is triggered
    // and messages only collect.
    if (mm != nullptr && mm->isThisTheMessageThread())
        handleAsyncUpdate();
    else if (mm != nullptr)
        triggerAsyncUpdate();
}

juce::StringArray ErrorChannel::getMessages() const
{
    const juce::ScopedLock guard (lock);
    return messages;
}

juce::StringArray ErrorChannel::takeMessages()
{
    const juce::ScopedLock guard (lock);
    juce::StringArray taken;
    taken.swapWith (messages);
    // delivered is reset to match the now empty array, so the next report is delivered from index
    // 0.
    delivered = 0;
    return taken;
}

juce::String ErrorChannel::getLastMessage() const
{
    const juce::ScopedLock guard (lock);
    return messages.isEmpty() ? juce::String() : messages[messages.size() - 1];
}

void ErrorChannel::clear()
{
    const juce::ScopedLock guard (lock);
    messages.clear();
    delivered = 0;
}

void ErrorChannel::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void ErrorChannel::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void ErrorChannel::handleAsyncUpdate()
{
    // A synchronous call delivers what a queued trigger would, so the trigger is dropped to avoid
    // an empty second pass.
    cancelPendingUpdate();
    juce::StringArray fresh;

    {
        // Messages are copied under the lock and listeners are called outside it, so reporters on
        // other threads are not held up while listeners run.
        const juce::ScopedLock guard (lock);

        for (int i = delivered; i < messages.size(); ++i)
            fresh.add (messages[i]);

        delivered = messages.size();
    }

    for (const auto& message : fresh)
        listeners.call ([&message] (Listener& l) { l.errorReported (message); });
}
} // namespace corvane
