/*
 * Builds a Lyrn2_Layer_Button on the sync image and attaches it to LayerParam::LFOSync through the
 * per-instance settings tree, passing the panel and tree along.
 */
#include "editor/controls/Layer_Sync_Button.h"

#include "core/LayerParameterIDs.h"

namespace Lyrn2_GUI_Helpers
{
Layer_Sync_Button::Layer_Sync_Button (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings)
    : Lyrn2_Layer_Button ("sync.png")
{
    attachToLayerParameter (panel, tree, std::move (perInstanceSettings), LayerParam::LFOSync);
}

Layer_Sync_Button::~Layer_Sync_Button() = default;
} // namespace Lyrn2_GUI_Helpers
