#pragma once

#include "editor/Lyrn2_Button.h"

namespace Lyrn2_GUI_Helpers
{
/** The LED that switches an effect on and off. Toggles on click; bound to a parameter and added to the panel by its constructor. */
class FX_State_LED : public Lyrn2_Button
{
public:
    FX_State_LED (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    ~FX_State_LED() override;

private:
    JUCE_DECLARE_NON_COPYABLE (FX_State_LED)
};
} // namespace Lyrn2_GUI_Helpers
