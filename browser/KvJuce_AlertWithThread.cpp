#include "browser/KvJuce_AlertWithThread.h"

#include <utility>

KvJuce_AlertWithThread::KvJuce_AlertWithThread (const juce::String& alertTitle, KvJuce_BusyAlertHost* manager)
    : juce::Thread ("KvJuce_AlertWithThread"), hasAlertHost (manager != nullptr), alertManager (manager), title (alertTitle)
{
}

KvJuce_AlertWithThread::~KvJuce_AlertWithThread()
{
    stopWorker();
    stopTimer();
    takeAlertDown();
}

void KvJuce_AlertWithThread::stopWorker()
{
    stopThread (-1);
}

void KvJuce_AlertWithThread::launchThread (int)
{
    // One run at a time: a second busy alert would have no poll to take it down.
    if (isBusy())
        return;

    interrupted = false;
    startThread();
    startTimer (pollIntervalMs);
    alertShowing = true;

    if (auto* host = alertManager.get())
        alert = host->showBusyAlert (title, getStatusText(), progress);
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

void KvJuce_AlertWithThread::takeAlertDown()
{
    alertShowing = false;
    auto* shown = std::exchange (alert, nullptr);

    if (auto* host = alertManager.get(); host != nullptr && shown != nullptr)
        host->dismissBusyAlert (shown);
}

void KvJuce_AlertWithThread::setStatusText (const juce::String& text)
{
    const juce::ScopedLock guard (statusLock);
    statusText = text;
}

juce::String KvJuce_AlertWithThread::getStatusText() const
{
    const juce::ScopedLock guard (statusLock);
    return statusText;
}

void KvJuce_AlertWithThread::timerCallback()
{
    const bool running = isThreadRunning();

    if (running && ! interrupted && isAlertShowing())
    {
        if (auto* host = alertManager.get())
            host->updateBusyAlert (alert, getStatusText(), progress);

        return;
    }

    if (running)
    {
        // The alert has gone while the work runs: ask it to stop and wait for
        // it here, a poll at a time, rather than kill it.
        interrupted = true;
        signalThreadShouldExit();
        notify();
        takeAlertDown();
        return;
    }

    stopTimer();
    takeAlertDown();
    threadComplete (std::exchange (interrupted, false));
}
