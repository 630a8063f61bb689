#pragma once

#include "editor/Lyrn2_Layer_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** A vertical fader of the layer panels: a thumb travelling up its groove. Bound to its layer index and added to the panel by its constructor. */
class Layer_Slider_Vertical : public Lyrn2_Layer_Slider
{
public:
    Layer_Slider_Vertical (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings, int index);
    ~Layer_Slider_Vertical() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Layer_Slider_Vertical)
};
} // namespace Lyrn2_GUI_Helpers
