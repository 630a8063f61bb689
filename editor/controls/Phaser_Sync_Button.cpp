/*
 * Makes a Lyrn2_Button on the white sync image, hands that same image to setQuarterImages with 1,
 * then attaches the button to the given parameter with the panel and tree.
 */
#include "editor/controls/Phaser_Sync_Button.h"

#include "core/GuiAssetSource.h"

namespace Lyrn2_GUI_Helpers
{
Phaser_Sync_Button::Phaser_Sync_Button (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Button ("buttons/sync-white.png", false)
{
    setQuarterImages (*this, GuiAssetSource::getInstance().getImage ("buttons/sync-white.png"), 1);
    attachToParameter (panel, tree, parameterID);
}

Phaser_Sync_Button::~Phaser_Sync_Button() = default;
} // namespace Lyrn2_GUI_Helpers
