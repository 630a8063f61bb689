#pragma once

#include "browser/KvJuce_BackgroundWork.h"
#include "browser/KvJuce_BusyAlertHost.h"
#include "browser/KvJuce_TaskRun.h"

#include <juce_events/juce_events.h>

#include <memory>

/** One long browser job (library refresh, legacy conversion, collection
    rename, archive import, file count) on a worker thread, watched by a
    100 ms poll on the message thread while a busy alert with a progress bar
    covers the owner.

    Each launch prepares the run's work on the message thread (prepareWork):
    the work takes copies of what it reads there and owns them, so that it
    may go on alone after the task has gone. Once the work has returned, the
    poll takes the alert down, runs what the work delivered for the message
    thread, then calls threadComplete there. When the alert goes while the
    work still runs, the poll asks the work to stop and keeps polling until
    it has returned; only then threadComplete (true).

    Destroying the task (closing the editor) asks a running work to stop and
    waits for it at most stopWaitMs: a work inside a long file or a slow
    file-system call then finishes alone, and what it delivers still reaches
    the library. The work runs on the keeper given (the metadata library's,
    which joins it and runs what it delivered before the library goes), or,
    without one, on a keeper of the task's own, which the task's
    destruction waits for.

    A task can also follow work that an earlier window let go
    (followLetGoWork): a browser built while a rename of the closed one is
    still rewriting files shows it as busy, and its user edits nothing
    until it is done. */
class KvJuce_AlertWithThread : private juce::Timer
{
public:
    using Work = KvJuce_TaskRun::Work;

    KvJuce_AlertWithThread (const juce::String& title, KvJuce_BusyAlertHost* alertManager = nullptr,
                            KvJuce_BackgroundWork* keeper = nullptr);

    /** Asks a running work to stop, waits for it at most stopWaitMs, lets it
        finish alone, and takes the alert down; no completion is called. */
    ~KvJuce_AlertWithThread() override;

    /** Message thread: prepares the work, starts it, the poll and the busy
        alert. Does nothing while a run is under way. The argument is not used. */
    void launchThread (int unused = 0);

    /** Message thread, after a run: interrupted is true when the alert went
        away while the work was still running. */
    virtual void threadComplete (bool interrupted);

    /** Message thread: when the keeper holds work that a task let go (its
        window closed) and that is still running, shows the busy alert over
        it, with that work's title and progress, until every such work has
        returned and what it delivered has run; then threadComplete (false).
        When nothing runs but what such work delivered has not run yet, runs
        it and calls threadComplete (false) at once. False, nothing done,
        when there is neither, or while this task is busy. The work followed
        is never asked to stop by this task. */
    bool followLetGoWork();

    /** Message thread: takes the busy alert down; the next poll stops the work. */
    void dismissAlert();
    bool isAlertShowing() const;

    /** Between launchThread and the call of threadComplete. */
    bool isBusy() const noexcept { return isTimerRunning(); }
    /** The last run's work has not returned yet. */
    bool isWorkRunning() const noexcept { return run != nullptr && ! run->hasFinished(); }

    /** Asks the current run's work to stop (any thread while it runs). */
    void signalThreadShouldExit();
    bool threadShouldExit() const;

    const juce::String& getTitle() const noexcept { return title; }
    KvJuce_BusyAlertHost* getAlertManager() const noexcept { return alertManager.get(); }
    KvJuce_BackgroundWork& getKeeper() noexcept { return *keeper; }

    /** The last run's progress (0 to 1); a new run starts from it. */
    double getProgress() const noexcept { return run != nullptr ? run->progress.load() : 0.0; }
    juce::String getStatusText() const { return run != nullptr ? run->getStatusText() : juce::String(); }


    static constexpr int pollIntervalMs = 100;
    static constexpr int stopWaitMs = 100;

protected:
    /** Message thread, at each launch: the work of this run. It runs on the
        worker and must own what it uses, or use only what the keeper's owner
        keeps alive; null runs nothing. */
    virtual Work prepareWork() = 0;

private:
    void timerCallback() override;
    void followingTimerCallback();
    void takeAlertDown();
    void showAlert (const juce::String& alertTitle, double progress);

    const bool hasAlertHost;
    juce::WeakReference<KvJuce_BusyAlertHost> alertManager;
    // Without a keeper given: one of our own, joined after the destructor's body.
    std::unique_ptr<KvJuce_BackgroundWork> ownKeeper;
    KvJuce_BackgroundWork* keeper;
    KvJuce_UPB_Alert* alert = nullptr;
    juce::String title;
    std::shared_ptr<KvJuce_TaskRun> run;
    bool alertShowing = false;
    bool interrupted = false;
    bool following = false; // run is another task's, let go

    JUCE_DECLARE_NON_COPYABLE (KvJuce_AlertWithThread)
};
