#include "browser/KvJuce_AlertWithThread.h"

#include <utility>

KvJuce_AlertWithThread::KvJuce_AlertWithThread (const juce::String& alertTitle, KvJuce_BusyAlertHost* manager,
                                                KvJuce_BackgroundWork* workKeeper)
    : hasAlertHost (manager != nullptr), alertManager (manager), keeper (workKeeper), title (alertTitle)
{
}

KvJuce_AlertWithThread::~KvJuce_AlertWithThread()
{
    stopTimer();

    if (run != nullptr)
    {
        if (! run->hasFinished())
        {
            run->signalThreadShouldExit();
            run->waitForFinish (stopWaitMs);
        }

        // What the work delivered, or will, still reaches the library.
        run->letGo();
    }

    takeAlertDown();
}

void KvJuce_AlertWithThread::launchThread (int)
{
    // One run at a time: a second busy alert would have no poll to take it down.
    if (isBusy())
        return;

    interrupted = false;
    auto work = prepareWork();
    const auto lastProgress = getProgress();

    if (run != nullptr)
        run->letGo();

    run = std::make_shared<KvJuce_TaskRun>();
    run->progress = lastProgress;

    startTimer (pollIntervalMs);
    alertShowing = true;

    if (auto* host = alertManager.get())
        alert = host->showBusyAlert (title, {}, lastProgress);

    if (keeper != nullptr)
        keeper->start (run, std::move (work));
    else
        KvJuce_BackgroundWork::startUnkept (run, std::move (work));
}

void KvJuce_AlertWithThread::threadComplete (bool) {}

void KvJuce_AlertWithThread::dismissAlert()
{
    takeAlertDown();
}

bool KvJuce_AlertWithThread::isAlertShowing() const
{
    if (! alertShowing)
        return false;

    if (! hasAlertHost)
        return true;

    auto* host = alertManager.get();
    return host != nullptr && host->isBusyAlertActive (alert);
}

void KvJuce_AlertWithThread::signalThreadShouldExit()
{
    if (run != nullptr)
        run->signalThreadShouldExit();
}

bool KvJuce_AlertWithThread::threadShouldExit() const
{
    return run != nullptr && run->threadShouldExit();
}

void KvJuce_AlertWithThread::takeAlertDown()
{
    alertShowing = false;
    auto* shown = std::exchange (alert, nullptr);

    if (auto* host = alertManager.get(); host != nullptr && shown != nullptr)
        host->dismissBusyAlert (shown);
}

void KvJuce_AlertWithThread::timerCallback()
{
    if (run == nullptr)
    {
        stopTimer();
        return;
    }

    const bool working = ! run->hasFinished();

    if (working && ! interrupted && isAlertShowing())
    {
        if (auto* host = alertManager.get())
            host->updateBusyAlert (alert, run->getStatusText(), run->progress);

        return;
    }

    if (working)
    {
        // The alert has gone while the work runs: ask it to stop and wait for
        // it here, a poll at a time.
        interrupted = true;
        run->signalThreadShouldExit();
        takeAlertDown();
        return;
    }

    stopTimer();
    takeAlertDown();

    // The result is in place before the completion looks at it.
    for (auto& delivery : run->takeDeliveries())
        delivery();

    threadComplete (std::exchange (interrupted, false));
}
