#pragma once

#include "editor/controls/Inverted_Layer_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** The filter mode switch. Bound to its layer index and added to the panel by its constructor. */
class Filter_Mode_Slider : public Inverted_Layer_Slider
{
public:
    Filter_Mode_Slider (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings);
    ~Filter_Mode_Slider() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Filter_Mode_Slider)
};
} // namespace Lyrn2_GUI_Helpers
