#pragma once

#include "editor/Lyrn2_Layer_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** A horizontal fader of the layer panels: a thumb travelling along its groove. Bound to its layer index and added to the panel by its constructor. */
class Layer_Slider_Horizontal : public Lyrn2_Layer_Slider
{
public:
    Layer_Slider_Horizontal (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings, int index);
    ~Layer_Slider_Horizontal() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Layer_Slider_Horizontal)
};
} // namespace Lyrn2_GUI_Helpers
