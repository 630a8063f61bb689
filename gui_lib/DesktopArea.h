#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** Where on the desktop a window about to open may lie: the user area
    (without task bars and docks) of the display under the mouse, which is
    where a host opens an editor; empty when there is no display.

    Tests put another in place of the process-wide one with a ScopedInstance.
    Message thread. */
class DesktopArea
{
public:
    DesktopArea() = default;
    virtual ~DesktopArea() = default;

    /** The process-wide area, or the one a ScopedInstance has put in its place. */
    static DesktopArea& getInstance();

    class ScopedInstance
    {
    public:
        explicit ScopedInstance (DesktopArea& replacement);
        ~ScopedInstance();

    private:
        DesktopArea* const previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedInstance)
    };

    /** In logical pixels, as component sizes are. */
    virtual juce::Rectangle<int> getUserArea();

    JUCE_DECLARE_NON_COPYABLE (DesktopArea)
};
} // namespace corvane::gui
