/*
 * Makes a Lyrn2_Button from the small B image, passes that same image to setQuarterImages with 1,
 * then attaches the button to the given parameter.
 */
#include "editor/controls/Layer_B_FX_Switch.h"

#include "core/GuiAssetSource.h"

namespace Lyrn2_GUI_Helpers
{
Layer_B_FX_Switch::Layer_B_FX_Switch (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Button ("buttons/b-small.png", true)
{
    setQuarterImages (*this, GuiAssetSource::getInstance().getImage ("buttons/b-small.png"), 1);
    attachToParameter (panel, tree, parameterID);
}

Layer_B_FX_Switch::~Layer_B_FX_Switch() = default;
} // namespace Lyrn2_GUI_Helpers
