#pragma once

#include "browser/KvJuce_AlertWithThread.h"

#include <functional>

namespace ThreadTasks
{
/** The library refresh: the work rebuilds the metadata library with this task
    as its task, the completion refreshes the browser's lists.

    The owner sets both functions once and launches the task for each run;
    the work runs on the task's thread, the completion on the message thread
    (interrupted or not). */
class RefreshPatchesClass : public KvJuce_AlertWithThread
{
public:
    explicit RefreshPatchesClass (KvJuce_BusyAlertHost* alertManager = nullptr, const juce::String& title = defaultTitle);

    /** Waits for the worker before the functions it may be running go. */
    ~RefreshPatchesClass() override;

    void run() override;
    void threadComplete (bool interrupted) override;

    std::function<void()> workFunction;
    std::function<void()> completionFunction;

    static constexpr const char* defaultTitle = "REFRESHING...";
};
} // namespace ThreadTasks
