/*
 * Makes a Lyrn2_Button from the icon-width-off image and attaches it to the given parameter,
 * passing the panel and tree along.
 */
#include "editor/controls/Global_Width_Off_Icon.h"

namespace Lyrn2_GUI_Helpers
{
Global_Width_Off_Icon::Global_Width_Off_Icon (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Button ("icon-width-off.png", false)
{
    attachToParameter (panel, tree, parameterID);
}

Global_Width_Off_Icon::~Global_Width_Off_Icon() = default;
} // namespace Lyrn2_GUI_Helpers
