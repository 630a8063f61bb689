#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <utility>

namespace corvane::gui
{
/** Where on the desktop a window about to open may lie. Message thread. */
struct DesktopArea
{
    /** The user area (without task bars and docks) of the display under the
        mouse, which is where a host opens an editor, in logical pixels as
        component sizes are; empty when there is no display. */
    static juce::Rectangle<int> getUserArea();

    /** Makes getUserArea give a fixed area while it lives (tests: a screen
        of a chosen size). Nests. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (juce::Rectangle<int> area);
        ~ScopedOverride();

    private:
        const std::optional<juce::Rectangle<int>> previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
};
} // namespace corvane::gui
