#include "browser/CountFilesTask.h"

#include "core/FolderWalk.h"

namespace ThreadTasks
{
CountFilesTask::CountFilesTask (KvJuce_BusyAlertHost* alertManager, KvJuce_BackgroundWork* keeper, const juce::String& title)
    : KvJuce_AlertWithThread (title, alertManager, keeper)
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
    // Hidden files count too: the user asked about the folder, not the library.
    int found = 0;
    const bool whole = corvane::FolderWalk::walk (folderToCount, wildcard, true,
                                                  [run] { return run != nullptr && run->threadShouldExit(); },
                                                  [&found] (const juce::DirectoryEntry&) { ++found; });
    return whole ? found : -1;
}

void CountFilesTask::threadComplete (bool)
{
    if (count == nullptr)
        return;

    if (const auto counted = count->load(); counted >= 0 && onCounted != nullptr)
        onCounted (counted);
}
} // namespace ThreadTasks
