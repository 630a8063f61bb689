/*
 * Passes the title, alert host and keeper straight to FunctionTask and adds nothing else.
 */
#include "browser/RefreshPatchesClass.h"

namespace ThreadTasks
{
RefreshPatchesClass::RefreshPatchesClass (KvJuce_BusyAlertHost* alertManager, KvJuce_BackgroundWork* keeper, const juce::String& title)
    : FunctionTask (title, alertManager, keeper)
{
}
} // namespace ThreadTasks
