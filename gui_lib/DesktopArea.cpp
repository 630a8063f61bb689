#include "gui_lib/DesktopArea.h"

namespace corvane::gui
{
namespace
{
// Message thread only, as every caller is.
std::optional<juce::Rectangle<int>> overriddenDesktopArea;
}

juce::Rectangle<int> DesktopArea::getUserArea()
{
    if (overriddenDesktopArea.has_value())
        return *overriddenDesktopArea;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (juce::Desktop::getMousePosition());
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

DesktopArea::ScopedOverride::ScopedOverride (juce::Rectangle<int> area)
    : previous (std::exchange (overriddenDesktopArea, area))
{
}

DesktopArea::ScopedOverride::~ScopedOverride()
{
    overriddenDesktopArea = previous;
}
} // namespace corvane::gui
