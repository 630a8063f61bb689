// The busy task's worker against the message thread: built into the threaded
// tests, so the ThreadSanitizer stage runs it.

#include "browser/KvJuce_AlertWithThread.h"
#include "browser/RefreshPatchesClass.h"
#include "browser/ScanLegacyPatchesClass.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
/** Works until told to finish or to exit; then, when held, goes on until
    released, as a worker in the middle of a file would. */
struct Task : KvJuce_AlertWithThread
{
    Task() : KvJuce_AlertWithThread ("BUSY") {}
    ~Task() override { stopWorker(); }

    void run() override
    {
        returned = false;
        progress = 0.5;
        while (! threadShouldExit() && ! finish)
            wait (5);
        while (hold)
            wait (5);
        progress = 1.0;
        returned = true;
    }

    void threadComplete (bool interrupted) override
    {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        returnedAtCompletion = returned;
        results.push_back (interrupted);
    }

    std::atomic<bool> finish { false }, hold { false }, returned { false };
    bool onMessageThread = false, returnedAtCompletion = false;
    std::vector<bool> results;
};
} // namespace

TEST (AlertWithThread, CompletesOnTheMessageThreadAndTellsAnInterruption)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Task task;
    EXPECT_EQ (task.getThreadName(), "KvJuce_AlertWithThread");
    EXPECT_EQ (task.progress.load(), 0.0);

    task.finish = true;
    task.launchThread();
    EXPECT_TRUE (task.isBusy() && task.isAlertShowing());
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! task.results.empty(); }));
    EXPECT_EQ (task.results, std::vector<bool> { false });
    EXPECT_TRUE (task.onMessageThread);
    EXPECT_FALSE (task.isBusy() || task.isAlertShowing());
    EXPECT_EQ (task.progress.load(), 1.0);

    // Launched again, and the alert taken down while the work still runs and
    // goes on after it was asked to stop: the message thread keeps running,
    // and the completion waits for the work's return.
    task.finish = false;
    task.hold = true;
    task.launchThread();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return task.progress.load() == 0.5; }));
    task.launchThread(); // ignored while busy
    task.dismissAlert();
    EXPECT_FALSE (task.isAlertShowing());
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return task.threadShouldExit(); }));

    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return delivered; }));
    EXPECT_EQ (task.results.size(), 1u);
    EXPECT_TRUE (task.isBusy());

    task.hold = false;
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return task.results.size() == 2; }));
    EXPECT_EQ (task.results, (std::vector<bool> { false, true }));
    EXPECT_TRUE (task.returnedAtCompletion);
    EXPECT_FALSE (task.isThreadRunning());
}

// A worker still inside a long file when its owner goes is waited for, not
// killed: the two task classes, destroyed one after the other while both work.
TEST (AlertWithThread, DestroyingATaskWaitsForItsWorkToReturn)
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr int longFileMs = 3200; // longer than any stop time-out would allow

    std::unique_ptr<KvJuce_AlertWithThread> tasks[2];
    auto refresh = std::make_unique<ThreadTasks::RefreshPatchesClass>();
    auto convert = std::make_unique<ThreadTasks::ScanLegacyPatchesClass>();
    std::atomic<int> started { 0 };
    std::atomic<bool> lastStatementRan[2] {};
    bool completed = false;

    refresh->workFunction = [&] { ++started; juce::Thread::sleep (longFileMs); lastStatementRan[0] = true; };
    convert->workFunction = [&] { ++started; juce::Thread::sleep (longFileMs); lastStatementRan[1] = true; };
    refresh->completionFunction = convert->completionFunction = [&completed] { completed = true; };
    tasks[0] = std::move (refresh);
    tasks[1] = std::move (convert);

    for (auto& task : tasks)
        task->launchThread();

    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return started == 2; }));

    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i == 0 ? "refresh" : "convert");
        tasks[i].reset();
        EXPECT_TRUE (lastStatementRan[i]);
    }

    lyrntest::pumpMessages();
    EXPECT_FALSE (completed);
}
