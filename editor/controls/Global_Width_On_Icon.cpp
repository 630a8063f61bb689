/*
 * Makes a Lyrn2_Button from the icon-width-on image and attaches it to the given parameter,
 * passing the panel and tree along.
 */
#include "editor/controls/Global_Width_On_Icon.h"

namespace Lyrn2_GUI_Helpers
{
Global_Width_On_Icon::Global_Width_On_Icon (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Button ("icon-width-on.png", false)
{
    attachToParameter (panel, tree, parameterID);
}

Global_Width_On_Icon::~Global_Width_On_Icon() = default;
} // namespace Lyrn2_GUI_Helpers
