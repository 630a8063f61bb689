#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace lyrntest
{
/** A mouse event at a point of a component, as JUCE delivers one: the left
    button unless other modifiers are given, pressed at pressedAt. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                    std::optional<juce::Point<float>> pressedAt = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, pressedAt.value_or (position), now, clicks,
                             pressedAt.has_value() && *pressedAt != position);
}

/** A press and release at one point of a component. */
inline void click (juce::Component& component, juce::Point<float> position,
                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    component.mouseDown (mouseEvent (component, position, mods));
    component.mouseUp (mouseEvent (component, position, mods));
}

/** The number of pixels of exactly that colour within an area of an image. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += pixels.getPixelColour (x, y) == colour ? 1 : 0;

    return n;
}
} // namespace lyrntest
