#include "tests/gui/support/WindowPixels.h"

#include <windows.h>

namespace lyrntest
{
// GDI reads back what the window shows.
std::optional<juce::Colour> WindowPixels::read (juce::Component& component, juce::Point<int> position)
{
    auto* window = static_cast<HWND> (component.getWindowHandle());

    if (window == nullptr || ! IsWindowVisible (window))
        return std::nullopt;

    auto* context = GetDC (window);
    const auto pixel = GetPixel (context, position.x, position.y);
    ReleaseDC (window, context);

    if (pixel == CLR_INVALID)
        return std::nullopt;

    return juce::Colour (GetRValue (pixel), GetGValue (pixel), GetBValue (pixel));
}

// A Windows window repaints what a resize uncovers; nothing is kept by gravity.
bool WindowPixels::keepsContentsOnResize (juce::Component&)
{
    return false;
}
} // namespace lyrntest
