/*
 * Makes a Lyrn2_Button from the width image and attaches it to the given parameter, passing the
 * panel and tree along.
 */
#include "editor/controls/Global_Width_Button.h"

namespace Lyrn2_GUI_Helpers
{
Global_Width_Button::Global_Width_Button (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Button ("buttons/width.png", false)
{
    attachToParameter (panel, tree, parameterID);
}

Global_Width_Button::~Global_Width_Button() = default;
} // namespace Lyrn2_GUI_Helpers
