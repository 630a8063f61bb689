#pragma once

#include "browser/KvJuce_BusyAlertHost.h"

#include <juce_events/juce_events.h>

#include <atomic>

/** One long browser job (library refresh, legacy conversion, collection
    rename) on a worker thread of its own, watched by a 100 ms poll on the
    message thread while a busy alert with a progress bar covers the owner.

    Subclasses supply run(); the work reads threadShouldExit() between files
    and may write progress (0 to 1). Once the thread has ended the poll takes
    the alert down and calls threadComplete on the message thread. When the
    alert goes while the work still runs, the poll asks the work to stop and
    keeps polling until it has returned; only then threadComplete (true).

    A worker is never killed: killing it could leave a lock it holds taken
    and a half-written temporary file behind. Stopping waits as long as the
    work takes to notice threadShouldExit(); the work must therefore never
    wait for the message thread.

    Without an alert host the busy alert is only a flag: dismissAlert() takes
    it down, as the alert going away would. */
class KvJuce_AlertWithThread : public juce::Thread,
                               private juce::Timer
{
public:
    KvJuce_AlertWithThread (const juce::String& title, KvJuce_BusyAlertHost* alertManager = nullptr);

    /** Stops a running worker (signal, then wait however long it takes) and
        takes the alert down; no completion is called. */
    ~KvJuce_AlertWithThread() override;

    /** Message thread: starts the worker, the poll and the busy alert. Does
        nothing while a run is under way. The argument is not used. */
    void launchThread (int unused = 0);

    /** Message thread, after a run: interrupted is true when the alert went
        away while the worker was still running. */
    virtual void threadComplete (bool interrupted);

    /** Message thread: takes the busy alert down; the next poll stops the worker. */
    void dismissAlert();
    bool isAlertShowing() const;

    /** Between launchThread and the call of threadComplete. */
    bool isBusy() const noexcept { return isTimerRunning(); }

    const juce::String& getTitle() const noexcept { return title; }
    KvJuce_BusyAlertHost* getAlertManager() const noexcept { return alertManager.get(); }

    /** The text shown under the title while the work runs; any thread. */
    void setStatusText (const juce::String& text);
    juce::String getStatusText() const;

    /** Written by the work, copied into the alert's progress bar by the poll. */
    std::atomic<double> progress { 0.0 };

    static constexpr int pollIntervalMs = 100;

protected:
    /** Signals the worker and waits for it to return, without a time-out.
        Subclasses call it first in their destructors, before the members
        that run() uses are destroyed. */
    void stopWorker();

private:
    void timerCallback() override;
    void takeAlertDown();

    const bool hasAlertHost;
    juce::WeakReference<KvJuce_BusyAlertHost> alertManager;
    KvJuce_UPB_Alert* alert = nullptr;
    juce::String title;
    juce::String statusText;
    juce::CriticalSection statusLock;
    std::atomic<bool> alertShowing { false };
    bool interrupted = false;

    JUCE_DECLARE_NON_COPYABLE (KvJuce_AlertWithThread)
};
