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

    /** The button's label, band and font, as wide as the LED: the LED is
        its effect's only switch, and its 40 px hold a controller of three
        digits (33 px at the label's least size) where the middle 0.6 of
        them cut 100 to 127 to "1…". Centred on the LED, so on its box of
        the layout table. */
    LearnLabel getLearnLabel() const override;

private:
    JUCE_DECLARE_NON_COPYABLE (FX_State_LED)
};
} // namespace Lyrn2_GUI_Helpers
