/*
 * Binds the ensemble voice-count read-out through Mode_Screen, drawn from a four-frame image.
 */
#include "editor/controls/Ensemble_Voices_Screen.h"

namespace Lyrn2_GUI_Helpers
{
Ensemble_Voices_Screen::Ensemble_Voices_Screen (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Mode_Screen ("displays/ensemble-voices.png", 4, panel, tree, parameterID)
{
}

Ensemble_Voices_Screen::~Ensemble_Voices_Screen() = default;
} // namespace Lyrn2_GUI_Helpers
