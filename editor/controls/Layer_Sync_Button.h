#pragma once

#include "editor/Lyrn2_Layer_Button.h"

namespace Lyrn2_GUI_Helpers
{
/** The layer LFO's tempo-sync switch. Toggles on click; bound to the LFO sync
    parameters and added to the panel by its constructor. */
class Layer_Sync_Button : public Lyrn2_Layer_Button
{
public:
    Layer_Sync_Button (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings);
    ~Layer_Sync_Button() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Layer_Sync_Button)
};
} // namespace Lyrn2_GUI_Helpers
