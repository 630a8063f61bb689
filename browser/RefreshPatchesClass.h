#pragma once

#include "browser/FunctionTask.h"

namespace ThreadTasks
{
/** The library refresh: the work rebuilds the metadata library, the
    completion refreshes the browser's lists once the rebuilt library is in
    place. A refresh cut short changes neither the library nor its file. */
class RefreshPatchesClass : public FunctionTask
{
public:
    explicit RefreshPatchesClass (KvJuce_BusyAlertHost* alertManager = nullptr, KvJuce_BackgroundWork* keeper = nullptr,
                                  const juce::String& title = defaultTitle);

    static constexpr const char* defaultTitle = "REFRESHING...";
};
} // namespace ThreadTasks
