/*
 * Makes the balance fader from a one-frame strip, so Lyrn2_Slider paints it as a thumb moving
 * along the horizontal track.
 */
#include "editor/controls/Global_Balance_Horizontal_Slider.h"

#include "core/GuiAssetSource.h"

namespace Lyrn2_GUI_Helpers
{
Global_Balance_Horizontal_Slider::Global_Balance_Horizontal_Slider (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Slider (GuiAssetSource::getInstance().getImage ("sliders/slider-balance.png"), 1, true)
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    // A click doesn't jump the thumb to the mouse; it moves only when dragged from its current
    // value.
    setSliderSnapsToMousePosition (false);
    attachToParameter (panel, tree, parameterID);
}

Global_Balance_Horizontal_Slider::~Global_Balance_Horizontal_Slider() = default;
} // namespace Lyrn2_GUI_Helpers
