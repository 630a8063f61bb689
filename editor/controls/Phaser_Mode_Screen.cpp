/*
 * Builds a Mode_Screen on the two-frame phaser mode display, attached to the given parameter. All
 * press, drag and step handling is inherited from Mode_Screen.
 */
#include "editor/controls/Phaser_Mode_Screen.h"

namespace Lyrn2_GUI_Helpers
{
Phaser_Mode_Screen::Phaser_Mode_Screen (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Mode_Screen ("displays/phaser-mode.png", 2, panel, tree, parameterID)
{
}

Phaser_Mode_Screen::~Phaser_Mode_Screen() = default;
} // namespace Lyrn2_GUI_Helpers
