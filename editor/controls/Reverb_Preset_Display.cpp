/*
 * Gives the reverb preset display its click handling. A menu press opens the menu on mouseDown;
 * any other press steps the value through ClickStepping on release.
 */
#include "editor/controls/Reverb_Preset_Display.h"

#include "core/GuiAssetSource.h"
#include "editor/controls/ClickStepping.h"

namespace Lyrn2_GUI_Helpers
{
Reverb_Preset_Display::Reverb_Preset_Display()
    : Lyrn2_ReverbPresetDisplay (GuiAssetSource::getInstance().getImage ("displays/reverb-preset.png"))
{
}

Reverb_Preset_Display::~Reverb_Preset_Display() = default;

void Reverb_Preset_Display::mouseDown (const juce::MouseEvent& event)
{
    pressed = true;
    pressIsForMenu = ClickStepping::isMenuPress (event);

    if (pressIsForMenu)
        showMenu();
}

void Reverb_Preset_Display::mouseUp (const juce::MouseEvent& event)
{
    // A release with no recorded press, or the release of a menu press, steps nothing and does not
    // call changed.
    if (! pressed || pressIsForMenu)
        return;

    pressed = false;
    ClickStepping::step (*this, event);
    changed();
}
} // namespace Lyrn2_GUI_Helpers
