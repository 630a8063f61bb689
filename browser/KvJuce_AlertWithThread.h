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
    which waits for it before the library goes), or, without one, on a
    thread nobody waits for. */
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
    void takeAlertDown();

    const bool hasAlertHost;
    juce::WeakReference<KvJuce_BusyAlertHost> alertManager;
    KvJuce_BackgroundWork* keeper;
    KvJuce_UPB_Alert* alert = nullptr;
    juce::String title;
    std::shared_ptr<KvJuce_TaskRun> run;
    bool alertShowing = false;
    bool interrupted = false;

    JUCE_DECLARE_NON_COPYABLE (KvJuce_AlertWithThread)
};
