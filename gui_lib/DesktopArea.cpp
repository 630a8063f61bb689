#include "gui_lib/DesktopArea.h"

#include <atomic>

namespace corvane::gui
{
namespace
{
std::atomic<DesktopArea*> replacementDesktopArea { nullptr };
}

DesktopArea& DesktopArea::getInstance()
{
    if (auto* replacement = replacementDesktopArea.load())
        return *replacement;

    static DesktopArea area;
    return area;
}

DesktopArea::ScopedInstance::ScopedInstance (DesktopArea& replacement)
    : previous (replacementDesktopArea.exchange (&replacement))
{
}

DesktopArea::ScopedInstance::~ScopedInstance()
{
    replacementDesktopArea.store (previous);
}

juce::Rectangle<int> DesktopArea::getUserArea()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint (juce::Desktop::getMousePosition());
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}
} // namespace corvane::gui
