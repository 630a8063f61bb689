#pragma once

#include "editor/controls/Mode_Screen.h"

namespace Lyrn2_GUI_Helpers
{
/** The chorus mode read-out. Steps on a click; bound to a parameter and added to the panel by its constructor. */
class Chorus_Mode_Screen : public Mode_Screen
{
public:
    Chorus_Mode_Screen (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    ~Chorus_Mode_Screen() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Chorus_Mode_Screen)
};
} // namespace Lyrn2_GUI_Helpers
