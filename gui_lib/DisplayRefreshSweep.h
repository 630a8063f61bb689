#pragma once

#include "core/UpdatePoller.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** Sweeps the shared update poll (corvane::UpdatePoller) at each display
    refresh of the window the component is on, so that the poll's own 30 ms
    timer idles while an editor is open: updates then show at the refresh
    rate and an idle editor wakes no more often than its window does anyway.
    Off screen nothing is swept here and the timer runs as before. Message
    thread only. */
class DisplayRefreshSweep
{
public:
    explicit DisplayRefreshSweep (juce::Component& component);
    ~DisplayRefreshSweep();

private:
    juce::SharedResourcePointer<corvane::UpdatePoller> poller;
    juce::VBlankAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (DisplayRefreshSweep)
};
} // namespace corvane::gui
