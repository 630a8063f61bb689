/*
 * Binds the effect LED as a toggle, and widens its MIDI-learn label box to span the whole LED.
 */
#include "editor/controls/FX_State_LED.h"

namespace Lyrn2_GUI_Helpers
{
FX_State_LED::FX_State_LED (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Button ("led.png", false)
{
    attachToParameter (panel, tree, parameterID);
}

FX_State_LED::~FX_State_LED() = default;

Lyrn2_Button::LearnLabel FX_State_LED::getLearnLabel() const
{
    auto label = Lyrn2_Button::getLearnLabel();
    // Only x and width change; the base label's vertical band and font stay as they were.
    label.box = label.box.withX (0.0f).withWidth ((float) juce::jmax (0, getWidth()));
    return label;
}
} // namespace Lyrn2_GUI_Helpers
