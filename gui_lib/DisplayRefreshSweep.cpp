/*
 * Each display refresh sweeps the shared poller, and destruction tells the poller these sweeps
 * have ended.
 */
#include "gui_lib/DisplayRefreshSweep.h"

namespace corvane::gui
{
DisplayRefreshSweep::DisplayRefreshSweep (juce::Component& component)
    : attachment (&component, [this] { poller->sweepOnDisplayRefresh(); })
{
}

DisplayRefreshSweep::~DisplayRefreshSweep()
{
    poller->displaySweepsEnded();
}
} // namespace corvane::gui
