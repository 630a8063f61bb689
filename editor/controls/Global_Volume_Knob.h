#pragma once

#include "editor/Lyrn2_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** The master volume knob. Bound to a parameter and added to the panel by its constructor. */
class Global_Volume_Knob : public Lyrn2_Slider
{
public:
    Global_Volume_Knob (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    ~Global_Volume_Knob() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Global_Volume_Knob)
};
} // namespace Lyrn2_GUI_Helpers
