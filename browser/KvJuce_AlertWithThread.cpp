#include "browser/KvJuce_AlertWithThread.h"

KvJuce_AlertWithThread::KvJuce_AlertWithThread (const juce::String& alertTitle, KvJuce_UPB_AlertManager* manager)
    : juce::Thread ("KvJuce_AlertWithThread"), alertManager (manager), title (alertTitle)
{
}

KvJuce_AlertWithThread::~KvJuce_AlertWithThread()
{
    stopThread (stopTimeoutMs);
    stopTimer();
}

void KvJuce_AlertWithThread::launchThread (int)
{
    startThread();
    startTimer (pollIntervalMs);
    alertShowing = true;
}

void KvJuce_AlertWithThread::threadComplete (bool) {}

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

    if (running && alertShowing)
        return;

    stopTimer();
    stopThread (stopTimeoutMs);
    alertShowing = false;
    threadComplete (running);
}
