#include "editor/controls/FX_State_LED.h"

namespace Lyrn2_GUI_Helpers
{
FX_State_LED::FX_State_LED (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Button ("led.png", false)
{
    attachToParameter (panel, tree, parameterID);
}

FX_State_LED::~FX_State_LED() = default;
} // namespace Lyrn2_GUI_Helpers
