#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lyrntest
{
/** Clicks on a list box's rows as its row components receive them: the
    component under the row's centre gets the mouse-down and mouse-up (and,
    for a second click, the double-click). The list must have a size. */
struct ListClicks
{
    static juce::MouseEvent event (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods, int clicks)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, clicks, false);
    }

    /** The component a click on the row's centre reaches. */
    static juce::Component* target (juce::ListBox& list, int row)
    {
        const auto centre = list.getRowPosition (row, true).getCentre();
        return list.getComponentAt (centre);
    }

    static void click (juce::ListBox& list, int row, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        auto* component = target (list, row);

        if (component == nullptr || component == &list)
            return;

        const auto position = component->getLocalBounds().getCentre().toFloat();
        component->mouseDown (event (*component, position, mods, clicks));
        component->mouseUp (event (*component, position, mods, clicks));

        if (clicks > 1)
            component->mouseDoubleClick (event (*component, position, mods, clicks));
    }

    static void doubleClick (juce::ListBox& list, int row)
    {
        click (list, row);
        click (list, row, juce::ModifierKeys::leftButtonModifier, 2);
    }

    static juce::ModifierKeys ctrl() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier); }
    static juce::ModifierKeys shift() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier); }
    static juce::ModifierKeys right() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }
};
} // namespace lyrntest
