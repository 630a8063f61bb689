/*
 * Holds the click handling shared by the mode screens. stepFor picks a direction from where the
 * mouse was released, and stepped truncates a value and wraps it into range. step applies both to
 * a slider. showMenu opens a control's popup with the item height corrected for the control's
 * scale, and passes on the result only while the control exists.
 */
#include "editor/controls/ClickStepping.h"

#include "gui_lib/MenuOwnerWatch.h"

#include <cmath>

namespace Lyrn2_GUI_Helpers
{
int ClickStepping::stepFor (const juce::Component& control, juce::Point<int> release)
{
    // A 40-high control splits at 20: releases on rows 0 to 19 step down, and rows 20 and below
    // step up.
    const auto middle = juce::jmin (control.getHeight(), juce::roundToInt (control.getHeight() * 0.5));
    return control.getLocalBounds().contains (release) && release.y < middle ? -1 : 1;
}

double ClickStepping::stepped (double value, int step, double minimum, double maximum)
{
    // Truncation drops any fraction, so 2.6 stepped up gives 3. In a range of 0 to 3, a 3 stepped
    // up wraps to 0 and a 0 stepped down wraps to 3.
    const auto n = std::trunc (value + step);

    if (n > maximum)
        return minimum;

    if (n < minimum)
        return maximum;

    return n;
}

bool ClickStepping::isMenuPress (const juce::MouseEvent& press)
{
    return press.mods.isPopupMenu() || press.mods.isRightButtonDown() || press.mods.isCtrlDown();
}

void ClickStepping::showMenu (juce::PopupMenu& menu, juce::Component& control, float itemHeight, std::function<void (int)> onResult)
{
    menu.setLookAndFeel (&control.getLookAndFeel());
    juce::Component::SafePointer<juce::Component> alive (&control);

    // The height follows the editor's size already: scaled again with the
    // control, the items of a small window would be a few pixels high.
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (&control);
    // Item height 24 on a control scaled 0.5 becomes 48, which JUCE scales back to 24. A zero
    // scale counts as 1, and the height never goes below 1.
    const auto height = juce::jmax (1, (int) (itemHeight / (scale > 0.0f ? scale : 1.0f)));
    MenuOwnerWatch::showMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&control).withStandardItemHeight (height),
                                   control,
                                   [alive, onResult = std::move (onResult)] (int result)
                                   {
                                       // The menu can finish after the control has been deleted;
                                       // the SafePointer then skips the callback.
                                       if (alive != nullptr)
                                           onResult (result);
                                   });
}

void ClickStepping::step (juce::Slider& slider, const juce::MouseEvent& release, juce::NotificationType notification)
{
    const auto value = stepped (slider.getValue(), stepFor (slider, release.getPosition()), slider.getMinimum(), slider.getMaximum());
    slider.setValue (value, notification);
}
} // namespace Lyrn2_GUI_Helpers
