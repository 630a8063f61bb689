/*
 * Builds a horizontal Lyrn2_Layer_Slider over a five-frame LFO shape strip. It attaches the slider
 * to LayerParam::LFOShape through the per-instance settings tree.
 */
#include "editor/controls/LFO_Shape_Slider.h"

#include "core/LayerParameterIDs.h"

namespace Lyrn2_GUI_Helpers
{
LFO_Shape_Slider::LFO_Shape_Slider (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings)
    : Lyrn2_Layer_Slider ("lfo-shape.png", 5, false)
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    attachToLayerParameter (panel, tree, std::move (perInstanceSettings), LayerParam::LFOShape);
}

LFO_Shape_Slider::~LFO_Shape_Slider() = default;
} // namespace Lyrn2_GUI_Helpers
