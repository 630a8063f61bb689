#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** A listener list whose notifications call the last registered listener
    first. No duplicates, no null entries; a listener removed during a
    notification is not called by it any more, and none is skipped. A
    listener added during a notification is first called by the next one. */
template <typename ListenerType>
class ListenerArray
{
public:
    void add (ListenerType* listener)
    {
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    void remove (ListenerType* listener) { listeners.removeFirstMatchingValue (listener); }
    int size() const noexcept            { return listeners.size(); }

    template <typename Callback>
    void call (Callback&& callback)
    {
        const auto snapshot = listeners;

        for (int i = snapshot.size(); --i >= 0;)
            if (listeners.contains (snapshot.getUnchecked (i)))
                callback (*snapshot.getUnchecked (i));
    }

private:
    juce::Array<ListenerType*> listeners;
};
} // namespace corvane
