/*
 * Binds the chorus mode read-out through Mode_Screen, drawn from a four-frame image.
 */
#include "editor/controls/Chorus_Mode_Screen.h"

namespace Lyrn2_GUI_Helpers
{
Chorus_Mode_Screen::Chorus_Mode_Screen (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Mode_Screen ("displays/chorus-mode.png", 4, panel, tree, parameterID)
{
}

Chorus_Mode_Screen::~Chorus_Mode_Screen() = default;
} // namespace Lyrn2_GUI_Helpers
