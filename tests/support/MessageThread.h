#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own dispatcher of one message (defined in its Linux event loop).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace lyrn::test
{
/** Makes the calling thread the message thread for the fixture's lifetime and
    runs what has been posted to it on request. */
class MessageThread
{
public:
    /** Delivers every message posted so far. */
    static void dispatchPending()
    {
        for (int idle = 0; idle < 3;)
            idle = juce::dispatchNextMessageOnSystemQueue (true) ? 0 : idle + 1;
    }

private:
    juce::ScopedJuceInitialiser_GUI initialiser;
};
} // namespace lyrn::test
