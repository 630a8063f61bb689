#pragma once

#include "editor/Lyrn2_Button.h"

namespace Lyrn2_GUI_Helpers
{
/** The phaser's tempo-sync switch. Toggles on click; bound to a parameter and added to the panel by its constructor. */
class Phaser_Sync_Button : public Lyrn2_Button
{
public:
    Phaser_Sync_Button (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    ~Phaser_Sync_Button() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Phaser_Sync_Button)
};
} // namespace Lyrn2_GUI_Helpers
