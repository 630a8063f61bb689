/*
 * Builds an ImageButton with two empty images, then takes its images from the paste image through
 * Lyrn2_Button::setQuarterImages with 3.
 */
#include "editor/controls/Layer_Paste_Button.h"

#include "core/GuiAssetSource.h"
#include "editor/Lyrn2_Button.h"

namespace Lyrn2_GUI_Helpers
{
Layer_Paste_Button::Layer_Paste_Button()
    : corvane::gui::ImageButton (juce::Image(), juce::Image())
{
    Lyrn2_Button::setQuarterImages (*this, GuiAssetSource::getInstance().getImage ("buttons/paste.png"), 3);
}

Layer_Paste_Button::~Layer_Paste_Button() = default;
} // namespace Lyrn2_GUI_Helpers
