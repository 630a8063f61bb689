/*
 * Binds the filter model switch, a two-frame inverted layer slider, to its layer's filter type
 * parameter through the per-instance tree.
 */
#include "editor/controls/Filter_Type_Slider.h"

#include "core/LayerParameterIDs.h"

namespace Lyrn2_GUI_Helpers
{
Filter_Type_Slider::Filter_Type_Slider (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings)
    : Inverted_Layer_Slider ("filter-type.png", 2)
{
    attachToLayerParameter (panel, tree, std::move (perInstanceSettings), LayerParam::FilterType);
}

Filter_Type_Slider::~Filter_Type_Slider() = default;
} // namespace Lyrn2_GUI_Helpers
