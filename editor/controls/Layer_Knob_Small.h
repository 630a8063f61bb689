#pragma once

#include "editor/Lyrn2_Layer_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** The small knob of the layer panels. Bound to its layer index and added to the panel by its constructor. */
class Layer_Knob_Small : public Lyrn2_Layer_Slider
{
public:
    Layer_Knob_Small (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings, int index);
    ~Layer_Knob_Small() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Layer_Knob_Small)
};
} // namespace Lyrn2_GUI_Helpers
