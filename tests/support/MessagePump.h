#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace lyrntest
{
/*  The tests' message pump. JUCE is built without modal loops, so the only
    public way to run its message loop is MessageManager::runDispatchLoop(),
    which returns once a quit message has come through; but stopDispatchLoop()
    also refuses every later post for good. Instead a message of ours ends the
    loop by throwing through it: JUCE is built without its exception catcher,
    the loop unwinds cleanly, and whatever is still queued stays queued for
    the next pump. Call on the message thread, never from inside a message
    callback. */

namespace pumpdetail
{
static_assert (! JUCE_CATCH_UNHANDLED_EXCEPTIONS, "the pump's stop message must leave the message loop");

struct LoopStopped {};

/** Posts the message that ends runLoop() once it comes through. */
inline void stopLoop()
{
    juce::MessageManager::callAsync ([] { throw LoopStopped(); });
}

/** Calls start(), then runs the message loop until a stopLoop() comes through. */
inline void runLoop (const std::function<void()>& start)
{
    auto* messages = juce::MessageManager::getInstance();
    jassert (messages->isThisTheMessageThread());
    start();

    try
    {
        messages->runDispatchLoop();
    }
    catch (const LoopStopped&)
    {
    }
}

/** Looks at a condition every millisecond, with timers and other messages
    running in between; stops the loop once it holds or the time is up. */
class Watch : private juce::Timer
{
public:
    Watch (const std::function<bool()>& conditionToWatch, int timeoutMs)
        : condition (conditionToWatch), end (juce::Time::getMillisecondCounterHiRes() + timeoutMs)
    {
        startTimer (1);
    }

    ~Watch() override { stopTimer(); }

    bool held = false;

private:
    void timerCallback() override
    {
        held = condition();

        if (held || juce::Time::getMillisecondCounterHiRes() >= end)
        {
            stopTimer();
            stopLoop();
        }
    }

    const std::function<bool()>& condition;
    const double end;
};
} // namespace pumpdetail

/** Runs the message loop (timers included) until done() holds or timeoutMs
    have passed. True when done() held. */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 3000)
{
    if (done())
        return true;

    std::unique_ptr<pumpdetail::Watch> watch;
    pumpdetail::runLoop ([&] { watch = std::make_unique<pumpdetail::Watch> (done, timeoutMs); });
    return watch->held || done();
}

/** Delivers every message posted so far and what those post in turn, three
    rounds deep. */
inline void pumpMessages()
{
    // Each round's marker is queued behind what the round before it posted.
    std::function<void (int)> round = [&round] (int left)
    {
        if (left == 0)
            pumpdetail::stopLoop();
        else
            juce::MessageManager::callAsync ([&round, left] { round (left - 1); });
    };

    pumpdetail::runLoop ([&] { round (3); });
}
} // namespace lyrntest
