#pragma once

#include "browser/KvJuce_AlertWithThread.h"

#include <functional>

namespace ThreadTasks
{
/** A busy task made of two functions that its owner sets once, before the
    first launch: workFunction prepares each run's work on the message thread
    (taking copies of what the work reads), completionFunction runs on the
    message thread after the work has returned and its result is in place
    (interrupted or not). */
class FunctionTask : public KvJuce_AlertWithThread
{
public:
    FunctionTask (const juce::String& title, KvJuce_BusyAlertHost* alertManager, KvJuce_BackgroundWork* keeper);

    void threadComplete (bool interrupted) override;

    std::function<Work()> workFunction;
    std::function<void()> completionFunction;

protected:
    Work prepareWork() override;
};
} // namespace ThreadTasks
