#pragma once

#include "browser/FunctionTask.h"

namespace ThreadTasks
{
/** The legacy-preset conversion: the work converts the legacy presets the
    last rebuild found and rebuilds the library, the completion refreshes the
    browser's lists once the rebuilt library is in place. */
class ScanLegacyPatchesClass : public FunctionTask
{
public:
    explicit ScanLegacyPatchesClass (KvJuce_BusyAlertHost* alertManager = nullptr, KvJuce_BackgroundWork* keeper = nullptr,
                                     const juce::String& title = defaultTitle);

    static constexpr const char* defaultTitle = "CONVERTING...";
};
} // namespace ThreadTasks
