/*
 * Builds a vertical Lyrn2_Layer_Slider over a one-frame image and attaches it to the layer
 * parameter at index. With snapping off, a press keeps the value and a drag moves it from there.
 */
#include "editor/controls/Layer_Slider_Vertical.h"

namespace Lyrn2_GUI_Helpers
{
Layer_Slider_Vertical::Layer_Slider_Vertical (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings, int index)
    : Lyrn2_Layer_Slider ("slider-vertical.png", 1, false)
{
    setSliderStyle (juce::Slider::LinearVertical);
    setSliderSnapsToMousePosition (false);
    attachToLayerParameter (panel, tree, std::move (perInstanceSettings), index);
}

Layer_Slider_Vertical::~Layer_Slider_Vertical() = default;
} // namespace Lyrn2_GUI_Helpers
