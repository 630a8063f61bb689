/*
 * Makes the effect knob: a 127-frame rotary film strip, turned by vertical drags and bound by
 * parameter ID.
 */
#include "editor/controls/FX_Knob.h"

#include "core/GuiAssetSource.h"

namespace Lyrn2_GUI_Helpers
{
FX_Knob::FX_Knob (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Slider (GuiAssetSource::getInstance().getImage ("knobs/knob-effects.png"), 127, false)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    attachToParameter (panel, tree, parameterID);
}

FX_Knob::~FX_Knob() = default;
} // namespace Lyrn2_GUI_Helpers
