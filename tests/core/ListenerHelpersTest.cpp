#include "core/AsyncAudioParameterListener.h"
#include "core/AtomicValueListener.h"
#include "core/AudioThread.h"
#include "core/PendingFunction.h"
#include "core/PolledUpdate.h"
#include "core/Timer.h"
#include "core/ValueTreeListener.h"
#include "tests/support/MessagePump.h"
#include "support/ParameterTreeFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
using lyrntest::ParameterTreeProcessor;

struct ListenerHelpers : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    ParameterTreeProcessor processor;
    std::vector<float> received;
    std::function<void (float)> record = [this] (float v) { received.push_back (v); };
};
} // namespace

TEST_F (ListenerHelpers, AsyncParameterListenerDeliversOnTheMessageThread)
{
    corvane::AsyncAudioParameterListener listener;
    processor.set ("Int", 0.6f);

    listener.attach (processor.parameter ("Int"), record);
    EXPECT_EQ (received, (std::vector<float> { 2.0f })); // at once, made integral

    // On the message thread the callback has run before the change returns.
    processor.set ("Int", 1.0f);
    EXPECT_EQ (received.back(), 4.0f);

    // From the audio thread: merged into one call with the latest value.
    received.clear();
    std::thread audio ([&]
    {
        const corvane::AudioThread::ScopedMark mark;

        for (int i = 1; i <= 5; ++i)
            processor.set ("Int", (float) i * 0.2f - 0.2f);
    });
    audio.join();
    EXPECT_TRUE (received.empty());
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! received.empty(); })); // the shared timer's tick
    EXPECT_EQ (received, (std::vector<float> { 3.0f }));

    // A float parameter is not rounded; the old parameter no longer reports.
    received.clear();
    listener.attach (processor.parameter ("Float"), record);
    processor.set ("Float", 0.37f);
    processor.set ("Int", 0.0f);
    ASSERT_EQ (received.size(), 2u);
    EXPECT_FLOAT_EQ (received[1], 0.37f);

    // Blocked: no callback and the stored value stays.
    dynamic_cast<corvane::ProcessorParameterBase&> (processor.parameter ("Float")).setBlocked (true);
    processor.set ("Float", 0.9f);
    EXPECT_EQ (received.size(), 2u);
    EXPECT_FLOAT_EQ (listener.getValue(), 0.37f);
}

// Requests from any thread merge into one call on the message thread, at the
// shared timer's next tick; an update that another's callback destroys never
// runs, and a cancelled request is dropped.
TEST_F (ListenerHelpers, PolledUpdatesRunOnTheSharedTimer)
{
    int firstRuns = 0, secondRuns = 0, thirdRuns = 0;
    std::unique_ptr<corvane::PolledUpdate> second;
    corvane::PolledUpdate first ([&] { ++firstRuns; second.reset(); });
    second = std::make_unique<corvane::PolledUpdate> ([&] { ++secondRuns; });
    corvane::PolledUpdate third ([&] { ++thirdRuns; });

    std::thread other ([&]
    {
        for (int i = 0; i < 3; ++i)
        {
            first.trigger();
            second->trigger();
            third.trigger();
        }

        third.cancel();
    });
    other.join();

    EXPECT_EQ (firstRuns, 0);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return firstRuns > 0; }));
    EXPECT_FALSE (first.isPending());
    EXPECT_EQ (firstRuns, 1);
    EXPECT_EQ (secondRuns, 0);
    EXPECT_EQ (second, nullptr);
    EXPECT_EQ (thirdRuns, 0);
}

// A sweep skips the list when nothing was asked for since the last one: a
// request made by a callback during a sweep, for an update that sweep has
// passed, still runs at the next.
TEST_F (ListenerHelpers, ARequestMadeDuringASweepRunsAtTheNextOne)
{
    const juce::SharedResourcePointer<corvane::UpdatePoller> poller;
    int earlierRuns = 0, laterRuns = 0;
    corvane::PolledUpdate earlier ([&] { ++earlierRuns; });
    corvane::PolledUpdate later ([&] { if (++laterRuns == 1) earlier.trigger(); });

    later.trigger();
    poller->runPending();
    EXPECT_EQ (laterRuns, 1);
    EXPECT_EQ (earlierRuns, 0);

    poller->runPending();
    EXPECT_EQ (earlierRuns, 1);

    poller->runPending();
    EXPECT_EQ (earlierRuns, 1);
    EXPECT_EQ (laterRuns, 1);
}

TEST_F (ListenerHelpers, DisplayRefreshesTakeOverTheSweepAndTheTimerReturnsWhenTheyStop)
{
    int runs = 0;
    corvane::PolledUpdate update ([&] { ++runs; });
    const juce::SharedResourcePointer<corvane::UpdatePoller> poller;

    // A refresh sweeps at once and idles the timer.
    update.trigger();
    poller->sweepOnDisplayRefresh();
    EXPECT_EQ (runs, 1);
    EXPECT_TRUE (poller->isDrivenByDisplay());

    // Refreshes that stop without notice: the timer takes over, and the update still runs.
    update.trigger();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return runs == 2; }));
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return ! poller->isDrivenByDisplay(); }));

    // Refreshes said to end: the timer's ticks at once.
    poller->sweepOnDisplayRefresh();
    poller->displaySweepsEnded();
    EXPECT_FALSE (poller->isDrivenByDisplay());
    update.trigger();
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return runs == 3; }));
}

TEST_F (ListenerHelpers, TimerStopsWhenItsCallbackSaysSo)
{
    corvane::Timer timer;
    int ticks = 0;
    timer.callback = [&ticks] { return ++ticks == 4; };
    timer.startTimer (60000);

    for (int i = 0; i < 3; ++i)
    {
        timer.timerCallback();
        EXPECT_TRUE (timer.isTimerRunning());
    }

    timer.timerCallback();
    EXPECT_EQ (ticks, 4);
    EXPECT_FALSE (timer.isTimerRunning());
}

TEST_F (ListenerHelpers, ValueTreeListenerForwardsAndReplays)
{
    juce::ValueTree tree ("T", { { "a", 1 }, { "b", 2 }, { "c", 3 } });
    std::vector<juce::String> seen;

    {
        corvane::ValueTreeListener listener;
        listener.tree = tree;
        listener.tree.addListener (&listener);
        listener.propertyChanged = [&] (juce::ValueTree&, const juce::Identifier& id) { seen.push_back (id.toString()); };
        listener.childAdded = [&] (juce::ValueTree&, juce::ValueTree& child) { seen.push_back ("+" + child.getType().toString()); };
        listener.childRemoved = [&] (juce::ValueTree&, juce::ValueTree& child, int index) { seen.push_back ("-" + child.getType().toString() + juce::String (index)); };

        listener.sendAllPropertyChanges();
        tree.appendChild (juce::ValueTree ("X"), nullptr);
        tree.removeChild (0, nullptr);
        tree.setProperty ("b", 5, nullptr);
    }

    tree.setProperty ("a", 7, nullptr); // the listener has unregistered itself
    EXPECT_EQ (seen, (std::vector<juce::String> { "a", "b", "c", "+X", "-X0", "b" }));
}

TEST (PendingFunction, RunsOncePerArmingAndKeepsAnArmingMadeWhileRunning)
{
    int runs = 0;
    PendingFunction job (true, {});
    job.function = [&] { if (++runs == 1) job.arm(); };

    EXPECT_TRUE (job.runIfArmed());  // re-armed while running
    EXPECT_TRUE (job.runIfArmed());  // so it runs again
    EXPECT_FALSE (job.runIfArmed());
    EXPECT_EQ (runs, 2);
}

TEST_F (ListenerHelpers, AtomicValueListenerMirrorsItsValue)
{
    corvane::AtomicValueListener listener;
    EXPECT_EQ (listener.get(), 0.0f);

    juce::ValueTree tree ("T", { { "gain", 0.5 } });
    listener.value.referTo (tree.getPropertyAsValue ("gain", nullptr));
    listener.value.addListener (&listener);
    tree.setProperty ("gain", 0.25, nullptr);
    lyrntest::pumpMessages();
    EXPECT_FLOAT_EQ (listener.get(), 0.25f);
    listener.value.removeListener (&listener);
}
