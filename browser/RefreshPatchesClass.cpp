#include "browser/RefreshPatchesClass.h"

namespace ThreadTasks
{
RefreshPatchesClass::RefreshPatchesClass (KvJuce_BusyAlertHost* alertManager, const juce::String& title)
    : KvJuce_AlertWithThread (title, alertManager)
{
}

RefreshPatchesClass::~RefreshPatchesClass()
{
    stopWorker();
}

void RefreshPatchesClass::run()
{
    if (workFunction != nullptr)
        workFunction();
}

void RefreshPatchesClass::threadComplete (bool)
{
    if (completionFunction != nullptr)
        completionFunction();
}
} // namespace ThreadTasks
