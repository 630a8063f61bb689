// The busy task's worker against the message thread: built into the threaded
// tests, so the ThreadSanitizer stage runs it.

#include "browser/CountFilesTask.h"
#include "browser/KvJuce_AlertWithThread.h"
#include "browser/RefreshPatchesClass.h"
#include "browser/RenameCollectionTask.h"
#include "browser/ScanLegacyPatchesClass.h"
#include "support/MessagePump.h"
#include "support/ThreadWaits.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** What a test's work and the test share: the work may outlive its task. */
struct Controls
{
    std::atomic<bool> finish { false }, hold { false }, returned { false };
};

/** Works until told to finish or to stop; then, when held, goes on until
    released, as a work in the middle of a file would. */
struct Task : KvJuce_AlertWithThread
{
    Task() : KvJuce_AlertWithThread ("BUSY") {}

    Work prepareWork() override
    {
        return [c = controls] (KvJuce_TaskRun& run)
        {
            c->returned = false;
            run.progress = 0.5;
            while (! run.threadShouldExit() && ! c->finish)
                juce::Thread::sleep (5);
            while (c->hold)
                juce::Thread::sleep (5);
            run.progress = 1.0;
            run.deliver ([c] { c->returned = true; });
        };
    }

    void threadComplete (bool interrupted) override
    {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        deliveredAtCompletion = controls->returned;
        results.push_back (interrupted);
    }

    std::shared_ptr<Controls> controls = std::make_shared<Controls>();
    bool onMessageThread = false, deliveredAtCompletion = false;
    std::vector<bool> results;
};

} // namespace

TEST (AlertWithThread, CompletesOnTheMessageThreadAndTellsAnInterruption)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Task task;
    EXPECT_EQ (task.getProgress(), 0.0);

    task.controls->finish = true;
    task.launchThread();
    EXPECT_TRUE (task.isBusy() && task.isAlertShowing());
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! task.results.empty(); }));
    EXPECT_EQ (task.results, std::vector<bool> { false });
    EXPECT_TRUE (task.onMessageThread);
    EXPECT_TRUE (task.deliveredAtCompletion); // what the work delivered came first
    EXPECT_FALSE (task.isBusy() || task.isAlertShowing());
    EXPECT_EQ (task.getProgress(), 1.0);

    // Launched again, and the alert taken down while the work still runs and
    // goes on after it was asked to stop: the message thread keeps running,
    // and the completion waits for the work's return.
    task.controls->finish = false;
    task.controls->hold = true;
    task.launchThread();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return task.getProgress() == 0.5; }));
    task.launchThread(); // ignored while busy
    task.dismissAlert();
    EXPECT_FALSE (task.isAlertShowing());
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return task.threadShouldExit(); }));

    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return delivered; }));
    EXPECT_EQ (task.results.size(), 1u);
    EXPECT_TRUE (task.isBusy());

    task.controls->hold = false;
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return task.results.size() == 2; }));
    EXPECT_EQ (task.results, (std::vector<bool> { false, true }));
    EXPECT_TRUE (task.deliveredAtCompletion);
    EXPECT_FALSE (task.isWorkRunning());
}

// Closing the editor destroys its tasks while their work may be inside a long
// file or a slow file-system call. Each task kind: the destructor asks the work
// to stop, waits for it at most 100 ms and returns while the work is still
// held; the work then finishes alone, what it delivers reaches the message
// thread, and the keeper, the library's owner, waits for it before going.
TEST (AlertWithThread, DestroyingATaskLetsItsWorkFinishAlone)
{
    juce::ScopedJuceInitialiser_GUI juce;

    struct Held
    {
        juce::WaitableEvent entered, released;
        std::atomic<bool> lastStatementRan { false }, stopSeen { false };
        std::atomic<int> delivered { 0 };

        /** A long file: held until released, whatever the stop request says. */
        void work (KvJuce_TaskRun& run)
        {
            entered.signal();
            released.wait (10000);
            stopSeen = run.threadShouldExit();
            lastStatementRan = true;
        }
    };

    struct Kind
    {
        const char* name;
        std::function<std::unique_ptr<KvJuce_AlertWithThread> (KvJuce_BackgroundWork&, std::shared_ptr<Held>)> make;
    };

    const auto heldWork = [] (std::shared_ptr<Held> held)
    {
        return [held] { return KvJuce_TaskRun::Work ([held] (KvJuce_TaskRun& run)
        {
            held->work (run);
            run.deliver ([held] { ++held->delivered; });
        }); };
    };

    const Kind kinds[] = {
        { "refresh", [heldWork] (KvJuce_BackgroundWork& keeper, std::shared_ptr<Held> held)
          {
              auto task = std::make_unique<ThreadTasks::RefreshPatchesClass> (nullptr, &keeper);
              task->workFunction = heldWork (held);
              task->completionFunction = [] { FAIL() << "a destroyed task completes nothing"; };
              return std::unique_ptr<KvJuce_AlertWithThread> (std::move (task));
          } },
        { "convert", [heldWork] (KvJuce_BackgroundWork& keeper, std::shared_ptr<Held> held)
          {
              auto task = std::make_unique<ThreadTasks::ScanLegacyPatchesClass> (nullptr, &keeper);
              task->workFunction = heldWork (held);
              return std::unique_ptr<KvJuce_AlertWithThread> (std::move (task));
          } },
        { "rename", [] (KvJuce_BackgroundWork& keeper, std::shared_ptr<Held> held)
          {
              auto task = std::make_unique<ThreadTasks::RenameCollectionTask> (nullptr, &keeper);
              juce::ValueTree entries ("MD_LIB");
              entries.appendChild (juce::ValueTree ("Patch", { { "name", "P" }, { "collection", "Old" }, { "path", "/nowhere/P.xml" } }), nullptr);
              ThreadTasks::RenameCollectionTask::Library library;
              library.entries = entries;
              library.rewritePatchFile = [held] (const juce::ValueTree&) { KvJuce_TaskRun run; held->work (run); return true; };
              library.updateAndSave = [held] (const std::function<void (juce::ValueTree&)>&) { ++held->delivered; };
              task->startRename (library, "New", "Old", juce::ValueTree ("GUIProperties"));
              return std::unique_ptr<KvJuce_AlertWithThread> (std::move (task));
          } },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        auto keeper = std::make_unique<KvJuce_BackgroundWork>();
        auto held = std::make_shared<Held>();
        auto task = kind.make (*keeper, held);

        if (! task->isBusy())
            task->launchThread();

        ASSERT_TRUE (held->entered.wait (10000));

        const lyrntest::ThreadWaits waits;
        task.reset();
        const auto blockedMs = waits.blockedMs();

        // Returned while the work was held, after a wait of at most stopWaitMs:
        // the time it slept (measured on Linux), which a loaded machine does
        // not stretch, as the scheduler's lateness in waking it is not counted.
        EXPECT_FALSE (held->lastStatementRan.load());
        EXPECT_LT (blockedMs, KvJuce_AlertWithThread::stopWaitMs + 5.0);
        EXPECT_EQ (keeper->getNumRuns(), 1);

        held->released.signal();
        keeper.reset(); // the library's owner going: waits for the work
        EXPECT_TRUE (held->lastStatementRan.load());
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return held->delivered.load() == 1; }));
    }

    // The stop request reaches the work, which may heed it at its next step.
    auto keeper = std::make_unique<KvJuce_BackgroundWork>();
    auto held = std::make_shared<Held>();
    {
        ThreadTasks::RefreshPatchesClass task (nullptr, keeper.get());
        task.workFunction = heldWork (held);
        task.launchThread();
        ASSERT_TRUE (held->entered.wait (10000));
    }
    held->released.signal();
    keeper->stopAndWait();
    EXPECT_TRUE (held->stopSeen.load());
}

// A keeper runs one work at a time, and none once it is stopping: two
// library jobs never overlap, a job waiting for its turn when the library's
// owner goes never starts, and nothing starts after.
TEST (AlertWithThread, AKeeperRunsOneWorkAtATimeAndNoneAfterItStopped)
{
    KvJuce_BackgroundWork keeper;
    std::atomic<int> running { 0 }, most { 0 }, done { 0 };

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (keeper.start (std::make_shared<KvJuce_TaskRun>(), [&] (KvJuce_TaskRun&)
        {
            const auto now = ++running;
            most = std::max (most.load(), now);
            juce::Thread::sleep (20);
            --running;
            ++done;
        }));
    }

    const auto until = juce::Time::getMillisecondCounter() + 10000;
    while (done.load() < 3 && juce::Time::getMillisecondCounter() < until)
        std::this_thread::yield();

    EXPECT_EQ (done.load(), 3);
    EXPECT_EQ (most.load(), 1);

    std::atomic<bool> firstStarted { false }, secondRan { false };
    auto second = std::make_shared<KvJuce_TaskRun>();
    ASSERT_TRUE (keeper.start (std::make_shared<KvJuce_TaskRun>(), [&] (KvJuce_TaskRun& run)
    {
        firstStarted = true;
        while (! run.threadShouldExit())
            juce::Thread::sleep (1);
    }));

    while (! firstStarted.load())
        std::this_thread::yield();

    ASSERT_TRUE (keeper.start (second, [&] (KvJuce_TaskRun&) { secondRan = true; }));
    keeper.stopAndWait();
    EXPECT_FALSE (secondRan.load());
    EXPECT_TRUE (second->hasFinished());
    EXPECT_EQ (keeper.getNumRuns(), 0);

    auto late = std::make_shared<KvJuce_TaskRun>();
    bool ran = false;
    EXPECT_FALSE (keeper.start (late, [&ran] (KvJuce_TaskRun&) { ran = true; }));
    EXPECT_TRUE (late->hasFinished());
    EXPECT_FALSE (ran);
}
