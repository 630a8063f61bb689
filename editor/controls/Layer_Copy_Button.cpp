/*
 * Builds an ImageButton with two empty images, then takes its images from the copy image through
 * Lyrn2_Button::setQuarterImages with 3.
 */
#include "editor/controls/Layer_Copy_Button.h"

#include "core/GuiAssetSource.h"
#include "editor/Lyrn2_Button.h"

namespace Lyrn2_GUI_Helpers
{
Layer_Copy_Button::Layer_Copy_Button()
    : corvane::gui::ImageButton (juce::Image(), juce::Image())
{
    Lyrn2_Button::setQuarterImages (*this, GuiAssetSource::getInstance().getImage ("buttons/copy.png"), 3);
}

Layer_Copy_Button::~Layer_Copy_Button() = default;
} // namespace Lyrn2_GUI_Helpers
