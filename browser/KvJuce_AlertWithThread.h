#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

class KvJuce_UPB_AlertManager;

/** One long browser job (library refresh, legacy conversion, collection
    rename) on a worker thread of its own, watched by a 100 ms poll on the
    message thread.

    Subclasses supply run(); the work reads threadShouldExit() and may write
    progress (0 to 1). Once the thread has ended, or the busy alert has gone
    while it still ran, the poll stops the thread and calls threadComplete on
    the message thread, with true in the second case.

    Without an editor the busy alert is only a flag: dismissAlert() takes it
    down, as the user closing the alert would. */
class KvJuce_AlertWithThread : public juce::Thread,
                               private juce::Timer
{
public:
    KvJuce_AlertWithThread (const juce::String& title, KvJuce_UPB_AlertManager* alertManager = nullptr);
    ~KvJuce_AlertWithThread() override;

    /** Message thread: starts the worker (unless it runs), the poll and the alert.
        The argument is not used. */
    void launchThread (int unused = 0);

    /** Message thread, after a run: interrupted is true when the alert went
        away while the worker was still running. */
    virtual void threadComplete (bool interrupted);

    /** Takes the busy alert down; the next poll stops the worker. */
    void dismissAlert() noexcept { alertShowing = false; }
    bool isAlertShowing() const noexcept { return alertShowing; }

    /** Between launchThread and the call of threadComplete. */
    bool isBusy() const noexcept { return isTimerRunning(); }

    const juce::String& getTitle() const noexcept { return title; }
    KvJuce_UPB_AlertManager* getAlertManager() const noexcept { return alertManager; }

    /** The text shown under the title while the work runs; any thread. */
    void setStatusText (const juce::String& text);
    juce::String getStatusText() const;

    /** Written by the work, read by the progress bar. */
    std::atomic<double> progress { 0.0 };

    static constexpr int pollIntervalMs = 100;
    static constexpr int stopTimeoutMs = 3000;

private:
    void timerCallback() override;

    KvJuce_UPB_AlertManager* alertManager;
    juce::String title;
    juce::String statusText;
    juce::CriticalSection statusLock;
    std::atomic<bool> alertShowing { false };

    JUCE_DECLARE_NON_COPYABLE (KvJuce_AlertWithThread)
};
