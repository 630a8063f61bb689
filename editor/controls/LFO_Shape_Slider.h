#pragma once

#include "editor/Lyrn2_Layer_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** The LFO shape selector: a click jumps to the shape under the mouse. Bound to its fixed layer index and added to the panel by its constructor. */
class LFO_Shape_Slider : public Lyrn2_Layer_Slider
{
public:
    LFO_Shape_Slider (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings);
    ~LFO_Shape_Slider() override;

private:
    JUCE_DECLARE_NON_COPYABLE (LFO_Shape_Slider)
};
} // namespace Lyrn2_GUI_Helpers
