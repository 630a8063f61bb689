#include "browser/RefreshPatchesClass.h"

namespace ThreadTasks
{
RefreshPatchesClass::RefreshPatchesClass (KvJuce_UPB_AlertManager* alertManager, const juce::String& title)
    : KvJuce_AlertWithThread (title, alertManager)
{
}

RefreshPatchesClass::~RefreshPatchesClass()
{
    stopThread (stopTimeoutMs);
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
