#pragma once

#include "editor/Lyrn2_ReverbPresetDisplay.h"

namespace Lyrn2_GUI_Helpers
{
/** The reverb panel's preset read-out. A left click steps it through the
    presets, wrapping (ClickStepping); a popup-menu press (right button or
    Ctrl) opens the preset menu, and its release steps nothing, so only the
    menu's result changes the preset and a dismissed menu re-applies none. */
class Reverb_Preset_Display : public Lyrn2_ReverbPresetDisplay
{
public:
    Reverb_Preset_Display();
    ~Reverb_Preset_Display() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    bool pressed = false, pressIsForMenu = false;

    JUCE_DECLARE_NON_COPYABLE (Reverb_Preset_Display)
};
} // namespace Lyrn2_GUI_Helpers
