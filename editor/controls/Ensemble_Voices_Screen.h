#pragma once

#include "editor/controls/Mode_Screen.h"

namespace Lyrn2_GUI_Helpers
{
/** The ensemble voice-count read-out. Steps on a click; bound to a parameter and added to the panel by its constructor. */
class Ensemble_Voices_Screen : public Mode_Screen
{
public:
    Ensemble_Voices_Screen (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    ~Ensemble_Voices_Screen() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Ensemble_Voices_Screen)
};
} // namespace Lyrn2_GUI_Helpers
