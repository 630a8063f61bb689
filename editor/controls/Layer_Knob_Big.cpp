/*
 * Builds a rotary, vertically dragged Lyrn2_Layer_Slider over a 127-frame big-knob strip. It
 * attaches the knob to the layer parameter at index with the per-instance settings.
 */
#include "editor/controls/Layer_Knob_Big.h"

namespace Lyrn2_GUI_Helpers
{
Layer_Knob_Big::Layer_Knob_Big (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings, int index)
    : Lyrn2_Layer_Slider ("big-knob.png", 127, false)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    attachToLayerParameter (panel, tree, std::move (perInstanceSettings), index);
}

Layer_Knob_Big::~Layer_Knob_Big() = default;
} // namespace Lyrn2_GUI_Helpers
