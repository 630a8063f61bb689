#pragma once

#include "editor/Lyrn2_Button.h"

namespace Lyrn2_GUI_Helpers
{
/** The wide-stereo icon beside the width switch. Toggles on click; bound to a parameter and added to the panel by its constructor. */
class Global_Width_On_Icon : public Lyrn2_Button
{
public:
    Global_Width_On_Icon (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    ~Global_Width_On_Icon() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Global_Width_On_Icon)
};
} // namespace Lyrn2_GUI_Helpers
