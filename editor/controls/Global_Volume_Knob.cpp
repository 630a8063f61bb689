/*
 * Builds a rotary Lyrn2_Slider that is dragged vertically and shows a 127-frame white small-knob
 * strip. It passes the panel, tree and parameter ID to attachToParameter.
 */
#include "editor/controls/Global_Volume_Knob.h"

#include "core/GuiAssetSource.h"

namespace Lyrn2_GUI_Helpers
{
Global_Volume_Knob::Global_Volume_Knob (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Slider (GuiAssetSource::getInstance().getImage ("knobs/small-knob-white.png"), 127, false)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    attachToParameter (panel, tree, parameterID);
}

Global_Volume_Knob::~Global_Volume_Knob() = default;
} // namespace Lyrn2_GUI_Helpers
