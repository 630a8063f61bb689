// The busy task's worker against the message thread: built into the threaded
// tests, so the ThreadSanitizer stage runs it.

#include "browser/CountFilesTask.h"
#include "browser/KvJuce_AlertWithThread.h"
#include "browser/RefreshPatchesClass.h"
#include "browser/RenameCollectionTask.h"
#include "browser/ScanLegacyPatchesClass.h"
#include "support/MessagePump.h"
#include "support/ThreadExit.h"
#include "support/ThreadWaits.h"
#include "tests/TestFolders.h"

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
// held; the work then finishes alone, and the keeper, the library's owner,
// waits for it and runs what it delivered before going.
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
            released.wait (lyrntest::deadlineMs);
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
              library.updateAndSave = [held] (const std::function<void (juce::ValueTree&)>&, const ThreadTasks::RenameCollectionTask::FileChanges&)
              {
                  ++held->delivered;
              };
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

        ASSERT_TRUE (held->entered.wait (lyrntest::deadlineMs));

        const lyrntest::ThreadWaits waits;
        task.reset();
        const auto blockedMs = waits.blockedMs();

        // Returned while the work was held: the work stays held until after
        // the reset, so a destructor that joined it would never return. The
        // time blocked (Linux) only tells the stop wait from a longer one: it
        // also counts waits on locks whose holder is waiting for a core, which
        // a loaded machine stretches, so the bound leaves a wide margin.
        EXPECT_FALSE (held->lastStatementRan.load());
        EXPECT_LT (blockedMs, 10.0 * KvJuce_AlertWithThread::stopWaitMs);
        EXPECT_EQ (keeper->getNumRuns(), 1);

        held->released.signal();
        keeper.reset(); // the library's owner going: joins the work and runs what it delivered
        EXPECT_TRUE (held->lastStatementRan.load());
        EXPECT_EQ (held->delivered.load(), 1);
    }

    // The stop request reaches the work, which may heed it at its next step.
    auto keeper = std::make_unique<KvJuce_BackgroundWork>();
    auto held = std::make_shared<Held>();
    {
        ThreadTasks::RefreshPatchesClass task (nullptr, keeper.get());
        task.workFunction = heldWork (held);
        task.launchThread();
        ASSERT_TRUE (held->entered.wait (lyrntest::deadlineMs));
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

    const auto until = juce::Time::getMillisecondCounter() + lyrntest::deadlineMs;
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

namespace
{
/** Sees when a worker thread ends, its exit included: armed on the worker,
    it waits there at the thread's exit (a slow exit) for the keeper's end,
    and tells whether that end had come first. */
struct ExitWatch
{
    juce::WaitableEvent armed, keeperEnded;
    std::atomic<bool> ended { false };
    std::atomic<int> exitsBeforeTheEnd { 0 }, exitsAfterTheEnd { 0 };

    static void arm (const std::shared_ptr<ExitWatch>& watch)
    {
        lyrntest::atThreadExit ([watch]
        {
            watch->keeperEnded.wait (300);
            ++(watch->ended ? watch->exitsAfterTheEnd : watch->exitsBeforeTheEnd);
        });
        watch->armed.signal();
    }
};
} // namespace

// No thread of ours outlives its keeper (the instance's library, or a task's
// own when none is given). Every kind of busy task, the file count included,
// runs its work on the keeper it is given, and the keeper's end joins the
// thread, its exit included: whatever the thread does after its work is over
// when the end returns.
TEST (AlertWithThread, EveryTaskRunsOnAKeeperWhoseEndJoinsItsThread)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;
    using Watch = std::shared_ptr<ExitWatch>;

    const auto watchedWork = [] (Watch watch)
    {
        return [watch] { return KvJuce_TaskRun::Work ([watch] (KvJuce_TaskRun&) { ExitWatch::arm (watch); }); };
    };

    struct Kind
    {
        const char* name;
        bool kept, watched;
        std::function<std::unique_ptr<KvJuce_AlertWithThread> (KvJuce_BackgroundWork*, Watch)> launch;
    };

    const auto launchRefresh = [&] (KvJuce_BackgroundWork* keeper, Watch watch)
    {
        auto task = std::make_unique<ThreadTasks::RefreshPatchesClass> (nullptr, keeper);
        task->workFunction = watchedWork (watch);
        task->launchThread();
        return std::unique_ptr<KvJuce_AlertWithThread> (std::move (task));
    };

    const Kind kinds[] = {
        { "refresh", true, true, launchRefresh },
        { "convert", true, true, [&] (KvJuce_BackgroundWork* keeper, Watch watch)
          {
              auto task = std::make_unique<ThreadTasks::ScanLegacyPatchesClass> (nullptr, keeper);
              task->workFunction = watchedWork (watch);
              task->launchThread();
              return std::unique_ptr<KvJuce_AlertWithThread> (std::move (task));
          } },
        { "archive import", true, true, [&] (KvJuce_BackgroundWork* keeper, Watch watch)
          {
              auto task = std::make_unique<ThreadTasks::FunctionTask> ("IMPORTING...", nullptr, keeper);
              task->workFunction = watchedWork (watch);
              task->launchThread();
              return std::unique_ptr<KvJuce_AlertWithThread> (std::move (task));
          } },
        { "rename", true, true, [] (KvJuce_BackgroundWork* keeper, Watch watch)
          {
              auto task = std::make_unique<ThreadTasks::RenameCollectionTask> (nullptr, keeper);
              ThreadTasks::RenameCollectionTask::Library library;
              library.entries = juce::ValueTree ("MD_LIB");
              library.entries.appendChild (juce::ValueTree ("Patch", { { "name", "P" }, { "collection", "Old" }, { "path", "/nowhere/P.xml" } }), nullptr);
              library.rewritePatchFile = [watch] (const juce::ValueTree&) { ExitWatch::arm (watch); return true; };
              task->startRename (library, "New", "Old", juce::ValueTree ("GUIProperties"));
              return std::unique_ptr<KvJuce_AlertWithThread> (std::move (task));
          } },
        { "file count", true, false, [&root] (KvJuce_BackgroundWork* keeper, Watch)
          {
              auto task = std::make_unique<ThreadTasks::CountFilesTask> (nullptr, keeper);
              task->startCount (root.folder);
              return std::unique_ptr<KvJuce_AlertWithThread> (std::move (task));
          } },
        { "no keeper given", false, true, launchRefresh },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        auto keeper = kind.kept ? std::make_unique<KvJuce_BackgroundWork>() : nullptr;
        auto watch = std::make_shared<ExitWatch>();
        auto task = kind.launch (keeper.get(), watch);

        if (kind.watched)
        {
            ASSERT_TRUE (watch->armed.wait (lyrntest::deadlineMs));
        }

        if (keeper != nullptr)
        {
            EXPECT_EQ (keeper->getNumThreads(), 1);
        }

        task.reset(); // the window closes

        if (keeper != nullptr)
            keeper->finish(); // the instance goes

        watch->ended = true;
        watch->keeperEnded.signal();

        if (kind.watched)
        {
            EXPECT_EQ (watch->exitsBeforeTheEnd.load(), 1);
        }

        if (keeper != nullptr)
        {
            EXPECT_EQ (keeper->getNumThreads(), 0);
        }
    }
}

// A browser built while work that a closed one let go still runs follows it
// behind its own busy alert, with that work's title and progress, and
// completes once the work has returned and what it delivered is in place; the
// work is never stopped by it. With nothing left to follow it does nothing.
TEST (AlertWithThread, ALaterTaskFollowsWorkAClosedWindowLetGo)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KvJuce_BackgroundWork keeper;
    auto controls = std::make_shared<Controls>();
    controls->hold = true;

    // However the test ends, the work ends: the keeper's end waits for it.
    const struct Release
    {
        std::shared_ptr<Controls> c;
        ~Release() { c->hold = false; }
    } release { controls };

    auto closed = std::make_unique<ThreadTasks::FunctionTask> ("RENAMING...", nullptr, &keeper);
    closed->workFunction = [controls]
    {
        return KvJuce_TaskRun::Work ([controls] (KvJuce_TaskRun& run)
        {
            run.progress = 0.5;
            while (controls->hold)
                juce::Thread::sleep (5);
            run.deliver ([controls] { controls->returned = true; });
        });
    };
    closed->launchThread();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return closed->getProgress() == 0.5; }));
    closed.reset();

    ThreadTasks::FunctionTask later ({}, nullptr, &keeper);
    std::vector<bool> completedWithResult;
    later.completionFunction = [&] { completedWithResult.push_back (controls->returned.load()); };

    ASSERT_TRUE (later.followLetGoWork());
    EXPECT_TRUE (later.isBusy() && later.isAlertShowing());
    EXPECT_EQ (later.getProgress(), 0.5);
    EXPECT_FALSE (later.followLetGoWork()); // busy
    later.launchThread();                   // ignored while busy
    EXPECT_EQ (keeper.getNumThreads(), 1);

    controls->hold = false;
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! completedWithResult.empty(); }));
    EXPECT_EQ (completedWithResult, std::vector<bool> { true });
    EXPECT_FALSE (later.isBusy() || later.isAlertShowing());
    EXPECT_FALSE (later.followLetGoWork());
}
