/*
 * Builds an ImageButton whose images come from the big A, big B or link image, chosen by editMode
 * 0, 1 or 2.
 */
#include "editor/controls/Layer_Edit_Button.h"

#include "core/GuiAssetSource.h"
#include "editor/Lyrn2_Button.h"

namespace Lyrn2_GUI_Helpers
{
Layer_Edit_Button::Layer_Edit_Button (int editMode)
    : corvane::gui::ImageButton (juce::Image(), juce::Image())
{
    jassert (editMode >= 0 && editMode <= 2);
    const char* const names[] = { "buttons/a-big.png", "buttons/b-big.png", "buttons/link.png" };
    // jassert only checks in debug builds; jlimit clamps any other mode, so −1 uses the A image
    // and 5 the link image.
    Lyrn2_Button::setQuarterImages (*this, GuiAssetSource::getInstance().getImage (names[juce::jlimit (0, 2, editMode)]), 1);
}

Layer_Edit_Button::~Layer_Edit_Button() = default;
} // namespace Lyrn2_GUI_Helpers
