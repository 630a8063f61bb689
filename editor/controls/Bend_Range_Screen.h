#pragma once

#include "editor/Lyrn2_Layer_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** The pitch-bend range read-out, dragged up and down. Bound to its fixed layer index and added to the panel by its constructor. */
class Bend_Range_Screen : public Lyrn2_Layer_Slider
{
public:
    Bend_Range_Screen (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings);
    ~Bend_Range_Screen() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Bend_Range_Screen)
};
} // namespace Lyrn2_GUI_Helpers
