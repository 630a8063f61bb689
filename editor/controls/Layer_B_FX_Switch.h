#pragma once

#include "editor/Lyrn2_Button.h"

namespace Lyrn2_GUI_Helpers
{
/** The switch that sends layer B through the effects. Toggles on click; bound to a parameter and added to the panel by its constructor. */
class Layer_B_FX_Switch : public Lyrn2_Button
{
public:
    Layer_B_FX_Switch (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    ~Layer_B_FX_Switch() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Layer_B_FX_Switch)
};
} // namespace Lyrn2_GUI_Helpers
