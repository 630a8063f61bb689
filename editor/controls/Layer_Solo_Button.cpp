/*
 * Builds an ImageButton that takes its images through setQuarterImages with 1: the red S image for
 * layer 1, and the green one for any other value.
 */
#include "editor/controls/Layer_Solo_Button.h"

#include "core/GuiAssetSource.h"
#include "editor/Lyrn2_Button.h"

namespace Lyrn2_GUI_Helpers
{
Layer_Solo_Button::Layer_Solo_Button (int layer)
    : corvane::gui::ImageButton (juce::Image(), juce::Image())
{
    jassert (layer == 0 || layer == 1);
    Lyrn2_Button::setQuarterImages (*this, GuiAssetSource::getInstance().getImage (layer == 1 ? "buttons/s-red.png" : "buttons/s-green.png"), 1);
}

Layer_Solo_Button::~Layer_Solo_Button() = default;
} // namespace Lyrn2_GUI_Helpers
