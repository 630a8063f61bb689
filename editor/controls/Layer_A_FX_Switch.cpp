/*
 * Makes a Lyrn2_Button from the small A image, passes that same image to setQuarterImages with 1,
 * then attaches the button to the given parameter.
 */
#include "editor/controls/Layer_A_FX_Switch.h"

#include "core/GuiAssetSource.h"

namespace Lyrn2_GUI_Helpers
{
Layer_A_FX_Switch::Layer_A_FX_Switch (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Button ("buttons/a-small.png", true)
{
    setQuarterImages (*this, GuiAssetSource::getInstance().getImage ("buttons/a-small.png"), 1);
    attachToParameter (panel, tree, parameterID);
}

Layer_A_FX_Switch::~Layer_A_FX_Switch() = default;
} // namespace Lyrn2_GUI_Helpers
