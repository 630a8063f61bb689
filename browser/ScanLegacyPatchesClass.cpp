#include "browser/ScanLegacyPatchesClass.h"

namespace ThreadTasks
{
ScanLegacyPatchesClass::ScanLegacyPatchesClass (KvJuce_BusyAlertHost* alertManager, const juce::String& title)
    : KvJuce_AlertWithThread (title, alertManager)
{
}

ScanLegacyPatchesClass::~ScanLegacyPatchesClass()
{
    stopWorker();
}

void ScanLegacyPatchesClass::run()
{
    if (workFunction != nullptr)
        workFunction();
}

void ScanLegacyPatchesClass::threadComplete (bool)
{
    if (completionFunction != nullptr)
        completionFunction();
}
} // namespace ThreadTasks
