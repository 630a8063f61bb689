#include "browser/ScanLegacyPatchesClass.h"

namespace ThreadTasks
{
ScanLegacyPatchesClass::ScanLegacyPatchesClass (KvJuce_BusyAlertHost* alertManager, KvJuce_BackgroundWork* keeper, const juce::String& title)
    : FunctionTask (title, alertManager, keeper)
{
}
} // namespace ThreadTasks
