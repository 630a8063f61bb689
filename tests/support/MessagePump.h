#pragma once

#include "tests/support/Deadline.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own step of its message loop (juce_linux_Messaging.cpp,
// juce_win32_Messaging.cpp): delivers what the system queue holds, or returns
// false at once when it holds nothing. JUCE's modal file chooser and plug-in
// message thread call it the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace lyrntest
{
/*  The tests' message pump. JUCE is built without modal loops, so it has no
    public call that runs its loop for a while and returns;
    MessageManager::runDispatchLoop() returns only after stopDispatchLoop(),
    which refuses every later post for good. The pump runs JUCE's own loop
    step instead and looks at its condition between steps. It never stops a
    step half-way: on Windows one step delivers every message queued when it
    began, and a pump that broke out of a step (with an exception) dropped the
    rest of them, an AsyncUpdater's message among them, which never came
    again. Call on the message thread, never from inside a message callback. */

/** Runs the message loop (timers included) until done() holds or timeoutMs
    have passed. True when done() held. The timeout only bounds a wait that
    failed: pass a longer one for work that a loaded machine stretches
    further (bank loads), never a shorter one. */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = deadlineMs)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return done();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

/** Delivers every message posted so far and what those post in turn, three
    rounds deep. */
inline void pumpMessages()
{
    // Each round's marker is queued behind what the round before it posted.
    bool finished = false;
    std::function<void (int)> round = [&] (int left)
    {
        if (left == 0)
            finished = true;
        else
            juce::MessageManager::callAsync ([&round, left] { round (left - 1); });
    };

    round (3);

    while (! finished)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace lyrntest
