#pragma once

#include "editor/controls/Inverted_Layer_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** The filter model switch. Bound to its layer index and added to the panel by its constructor. */
class Filter_Type_Slider : public Inverted_Layer_Slider
{
public:
    Filter_Type_Slider (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings);
    ~Filter_Type_Slider() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Filter_Type_Slider)
};
} // namespace Lyrn2_GUI_Helpers
