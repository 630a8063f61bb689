/*
 * Binds the filter mode switch, a three-frame inverted layer slider, to its layer's filter mode
 * parameter through the per-instance tree.
 */
#include "editor/controls/Filter_Mode_Slider.h"

#include "core/LayerParameterIDs.h"

namespace Lyrn2_GUI_Helpers
{
Filter_Mode_Slider::Filter_Mode_Slider (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings)
    : Inverted_Layer_Slider ("filter-mode.png", 3)
{
    attachToLayerParameter (panel, tree, std::move (perInstanceSettings), LayerParam::FilterMode);
}

Filter_Mode_Slider::~Filter_Mode_Slider() = default;
} // namespace Lyrn2_GUI_Helpers
