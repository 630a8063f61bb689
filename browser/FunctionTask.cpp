/*
 * Hands the busy task's two hooks to the owner's functions. An unset workFunction gives a null
 * Work, which runs nothing.
 */
#include "browser/FunctionTask.h"

namespace ThreadTasks
{
FunctionTask::FunctionTask (const juce::String& title, KvJuce_BusyAlertHost* alertManager, KvJuce_BackgroundWork* keeper)
    : KvJuce_AlertWithThread (title, alertManager, keeper)
{
}

KvJuce_AlertWithThread::Work FunctionTask::prepareWork()
{
    return workFunction != nullptr ? workFunction() : Work();
}

void FunctionTask::threadComplete (bool)
{
    if (completionFunction != nullptr)
        completionFunction();
}
} // namespace ThreadTasks
