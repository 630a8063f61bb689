#pragma once

#include "core/ListenerArray.h"

#include <juce_events/juce_events.h>

struct ListenerCountTestAccess;

/** Where one instance's parts report trouble the user must hear about (a file
    that could not be read or written, a patch that did not load). The editor
    shows what arrives; without one the messages simply collect.

    report() may be called from any thread; listeners are told on the message
    thread, the last registered first. */
namespace corvane
{
class ErrorChannel : private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void errorReported (const juce::String& message) = 0;
    };

    ErrorChannel() = default;
    ~ErrorChannel() override;

    void report (const juce::String& message);

    /** Every message reported so far, oldest first. */
    juce::StringArray getMessages() const;
    /** Every message reported so far, oldest first, removed from the channel
        in one step: what one reader takes, no later reader sees. */
    juce::StringArray takeMessages();
    juce::String getLastMessage() const;
    void clear();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    void handleAsyncUpdate() override;

    juce::CriticalSection lock;
    juce::StringArray messages;
    int delivered = 0;
    corvane::ListenerArray<Listener> listeners;

    // Tests count the listeners an editor leaves behind.
    friend struct ::ListenerCountTestAccess;

    JUCE_DECLARE_NON_COPYABLE (ErrorChannel)
};
} // namespace corvane
