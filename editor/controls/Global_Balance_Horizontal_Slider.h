#pragma once

#include "editor/Lyrn2_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** The layer balance fader: a thumb travelling along its groove. Bound to a parameter and added to the panel by its constructor. */
class Global_Balance_Horizontal_Slider : public Lyrn2_Slider
{
public:
    Global_Balance_Horizontal_Slider (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    ~Global_Balance_Horizontal_Slider() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Global_Balance_Horizontal_Slider)
};
} // namespace Lyrn2_GUI_Helpers
