#pragma once

#include "browser/KvJuce_AlertWithThread.h"

#include <functional>
#include <memory>

namespace ThreadTasks
{
/** Counts the patch files ("*.xml") in a folder and all its sub-folders on
    the worker, behind the busy alert, so that a large folder never freezes
    the window; the owner hears the count on the message thread.

    The count owns everything it uses (the folder's path and its result) and
    runs on the keeper given (the library's, which joins it before the
    instance goes), so a task destroyed mid-count lets it finish alone: it
    stops at the next entry it meets, whatever that entry is. */
class CountFilesTask : public KvJuce_AlertWithThread
{
public:
    explicit CountFilesTask (KvJuce_BusyAlertHost* alertManager = nullptr, KvJuce_BackgroundWork* keeper = nullptr,
                             const juce::String& title = defaultTitle);

    /** Message thread: starts counting in folder. False (nothing done) while
        a count is under way. */
    bool startCount (const juce::File& folder);

    /** The files matching pattern in folder and below, or -1 when the run
        was asked to stop first; the run may be null. Every entry met, file
        or folder, is a point where a stop is noticed. */
    static int countFiles (const juce::File& folder, const juce::String& pattern, const KvJuce_TaskRun* run);

    /** Message thread, with the count; not called for a count cut short. */
    std::function<void (int count)> onCounted;

    void threadComplete (bool interrupted) override;

    static constexpr const char* defaultTitle = "COUNTING...";
    static constexpr const char* pattern = "*.xml";

protected:
    Work prepareWork() override;

private:
    juce::File folder;
    std::shared_ptr<std::atomic<int>> count;
};
} // namespace ThreadTasks
