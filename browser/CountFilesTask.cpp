#include "browser/CountFilesTask.h"

namespace ThreadTasks
{
CountFilesTask::CountFilesTask (KvJuce_BusyAlertHost* alertManager, const juce::String& title)
    : KvJuce_AlertWithThread (title, alertManager)
{
}

CountFilesTask::~CountFilesTask()
{
    stopWorker();
}

bool CountFilesTask::startCount (const juce::File& folderToCount)
{
    if (isBusy())
        return false;

    folder = folderToCount;
    count = -1;
    progress = -1.0; // no total to measure against: the bar only shows that work goes on
    launchThread();
    return true;
}

int CountFilesTask::countFiles (const juce::File& folderToCount, const juce::String& wildcard, juce::Thread* thread)
{
    int found = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folderToCount, true, wildcard, juce::File::findFiles))
    {
        juce::ignoreUnused (entry);

        if (thread != nullptr && thread->threadShouldExit())
            return -1;

        ++found;
    }

    return found;
}

void CountFilesTask::run()
{
    count = countFiles (folder, pattern, this);
}

void CountFilesTask::threadComplete (bool)
{
    if (const auto counted = count.load(); counted >= 0 && onCounted != nullptr)
        onCounted (counted);
}
} // namespace ThreadTasks
