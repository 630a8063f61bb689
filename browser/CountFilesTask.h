#pragma once

#include "browser/KvJuce_AlertWithThread.h"

#include <functional>

namespace ThreadTasks
{
/** Counts the patch files ("*.xml") in a folder and all its sub-folders on
    the worker, behind the busy alert, so that a large folder never freezes
    the window; the owner hears the count on the message thread. */
class CountFilesTask : public KvJuce_AlertWithThread
{
public:
    explicit CountFilesTask (KvJuce_BusyAlertHost* alertManager = nullptr, const juce::String& title = defaultTitle);

    /** Waits for the worker before the members it uses go. */
    ~CountFilesTask() override;

    /** Message thread: starts counting in folder. False (nothing done) while
        a count is under way. */
    bool startCount (const juce::File& folder);

    /** The files matching pattern in folder and below, or -1 when the thread
        was asked to stop first; the thread may be null. */
    static int countFiles (const juce::File& folder, const juce::String& pattern, juce::Thread* thread);

    /** Message thread, with the count; not called for a count cut short. */
    std::function<void (int count)> onCounted;

    void run() override;
    void threadComplete (bool interrupted) override;

    static constexpr const char* defaultTitle = "COUNTING...";
    static constexpr const char* pattern = "*.xml";

private:
    juce::File folder;
    std::atomic<int> count { -1 };
};
} // namespace ThreadTasks
