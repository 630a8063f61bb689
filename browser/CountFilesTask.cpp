#include "browser/CountFilesTask.h"

namespace ThreadTasks
{
CountFilesTask::CountFilesTask (KvJuce_BusyAlertHost* alertManager, const juce::String& title)
    : KvJuce_AlertWithThread (title, alertManager)
{
}

bool CountFilesTask::startCount (const juce::File& folderToCount)
{
    if (isBusy())
        return false;

    folder = folderToCount;
    launchThread();
    return true;
}

KvJuce_AlertWithThread::Work CountFilesTask::prepareWork()
{
    count = std::make_shared<std::atomic<int>> (-1);

    return [result = count, where = folder] (KvJuce_TaskRun& run)
    {
        run.progress = -1.0; // no total to measure against: the bar only shows that work goes on
        *result = countFiles (where, pattern, &run);
    };
}

int CountFilesTask::countFiles (const juce::File& folderToCount, const juce::String& wildcard, const KvJuce_TaskRun* run)
{
    // Every entry comes back, folders too, so that a long stretch of other
    // files never keeps a stop request waiting for the next match.
    const bool ignoreCase = ! juce::File::areFileNamesCaseSensitive();
    int found = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folderToCount, true, "*", juce::File::findFilesAndDirectories))
    {
        if (run != nullptr && run->threadShouldExit())
            return -1;

        if (! entry.isDirectory() && entry.getFile().getFileName().matchesWildcard (wildcard, ignoreCase))
            ++found;
    }

    return found;
}

void CountFilesTask::threadComplete (bool)
{
    if (count == nullptr)
        return;

    if (const auto counted = count->load(); counted >= 0 && onCounted != nullptr)
        onCounted (counted);
}
} // namespace ThreadTasks
