#pragma once

#include "editor/Lyrn2_Button.h"

namespace Lyrn2_GUI_Helpers
{
/** The ensemble engine switch, a lever: off it takes clicks only on its lower
    half, on only on its upper half, so a click on the other half flips it
    towards that half. Bound to a parameter and added to the panel by its
    constructor. */
class Ensemble_Type_Slider : public Lyrn2_Button
{
public:
    Ensemble_Type_Slider (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    ~Ensemble_Type_Slider() override;

    bool hitTest (int x, int y) override;

private:
    JUCE_DECLARE_NON_COPYABLE (Ensemble_Type_Slider)
};
} // namespace Lyrn2_GUI_Helpers
