/*
 * Builds a horizontal Lyrn2_Layer_Slider over a one-frame image and attaches it to the layer
 * parameter at index. With snapping off, a press keeps the value and a drag moves it from there.
 */
#include "editor/controls/Layer_Slider_Horizontal.h"

namespace Lyrn2_GUI_Helpers
{
Layer_Slider_Horizontal::Layer_Slider_Horizontal (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings, int index)
    : Lyrn2_Layer_Slider ("slider-horizontal.png", 1, true)
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setSliderSnapsToMousePosition (false);
    attachToLayerParameter (panel, tree, std::move (perInstanceSettings), index);
}

Layer_Slider_Horizontal::~Layer_Slider_Horizontal() = default;
} // namespace Lyrn2_GUI_Helpers
