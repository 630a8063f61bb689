#pragma once

#include "editor/Lyrn2_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** The knob of the effect panels. Bound to a parameter and added to the panel by its constructor. */
class FX_Knob : public Lyrn2_Slider
{
public:
    FX_Knob (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    ~FX_Knob() override;

private:
    JUCE_DECLARE_NON_COPYABLE (FX_Knob)
};
} // namespace Lyrn2_GUI_Helpers
