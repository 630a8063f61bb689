#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Lyrn2_GUI_Helpers
{
/** How the mode screens and read-outs step on a click, and show their menus:
    a release inside the control above its middle steps down, any other
    release (outside the control too) steps up, and stepping past either end
    wraps to the other. */
struct ClickStepping
{
    /** -1 or +1 for a release at that point of the control. */
    static int stepFor (const juce::Component& control, juce::Point<int> release);

    /** The whole value one step from value, wrapped into minimum..maximum. */
    static double stepped (double value, int step, double minimum, double maximum);

    /** A press that opens a control's menu: the right button, or Ctrl held. */
    static bool isMenuPress (const juce::MouseEvent& press);

    /** Shows a control's menu asynchronously with the control's look-and-feel
        and that item height in window pixels (JUCE draws a control's menu at
        the control's scale, so the height is taken back out of it); the result (0: dismissed) goes to onResult while
        the control lives. */
    static void showMenu (juce::PopupMenu& menu, juce::Component& control, float itemHeight, std::function<void (int)> onResult);

    /** Steps the slider for a release, notifying its listeners as asked. */
    static void step (juce::Slider& slider, const juce::MouseEvent& release,
                      juce::NotificationType notification = juce::sendNotificationAsync);
};
} // namespace Lyrn2_GUI_Helpers
