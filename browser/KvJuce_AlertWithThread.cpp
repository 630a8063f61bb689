#include "browser/KvJuce_AlertWithThread.h"

#include <utility>

KvJuce_AlertWithThread::KvJuce_AlertWithThread (const juce::String& alertTitle, KvJuce_BusyAlertHost* manager,
                                                KvJuce_BackgroundWork* workKeeper)
    : hasAlertHost (manager != nullptr),
      alertManager (manager),
      ownKeeper (workKeeper == nullptr ? std::make_unique<KvJuce_BackgroundWork>() : nullptr),
      keeper (workKeeper != nullptr ? workKeeper : ownKeeper.get()),
      title (alertTitle)
{
}

KvJuce_AlertWithThread::~KvJuce_AlertWithThread()
{
    stopTimer();

    // Work followed is another task's: it goes on as it was.
    if (run != nullptr && ! following)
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

    run = std::make_shared<KvJuce_TaskRun> (title);
    run->progress = lastProgress;

    startTimer (pollIntervalMs);
    showAlert (title, lastProgress);
    keeper->start (run, std::move (work));
}

bool KvJuce_AlertWithThread::followLetGoWork()
{
    if (isBusy())
        return false;

    auto earlier = keeper->findLetGoRun();

    if (earlier == nullptr)
    {
        if (! keeper->hasLateDeliveries())
            return false;

        keeper->runLateDeliveries();
        threadComplete (false);
        return true;
    }

    if (run != nullptr)
        run->letGo();

    run = std::move (earlier);
    following = true;
    interrupted = false;
    startTimer (pollIntervalMs);
    showAlert (run->getTitle(), run->progress);
    return true;
}

void KvJuce_AlertWithThread::showAlert (const juce::String& alertTitle, double progress)
{
    alertShowing = true;

    if (auto* host = alertManager.get())
        alert = host->showBusyAlert (alertTitle, {}, progress);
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
    if (run != nullptr && ! following)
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

    if (following)
    {
        followingTimerCallback();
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

void KvJuce_AlertWithThread::followingTimerCallback()
{
    if (! run->hasFinished())
    {
        if (isAlertShowing())
        {
            if (auto* host = alertManager.get())
                host->updateBusyAlert (alert, run->getStatusText(), run->progress);

            return;
        }

        // The alert went (its owner is going): the work is not ours to stop.
        stopTimer();
        following = false;
        run = nullptr;
        takeAlertDown();
        threadComplete (true);
        return;
    }

    // Several windows may have let work go: the alert stays until the last is done.
    if (auto next = keeper->findLetGoRun())
    {
        run = std::move (next);
        return;
    }

    stopTimer();
    takeAlertDown();
    following = false;
    run = nullptr;

    // What the followed work delivered is in place before the completion.
    keeper->runLateDeliveries();
    threadComplete (false);
}
