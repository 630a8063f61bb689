/*
 * Makes the bend-range read-out a vertical 13-frame layer slider, bound to its layer's pitch-bend
 * range parameter.
 */
#include "editor/controls/Bend_Range_Screen.h"

#include "core/LayerParameterIDs.h"

namespace Lyrn2_GUI_Helpers
{
Bend_Range_Screen::Bend_Range_Screen (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, juce::ValueTree perInstanceSettings)
    : Lyrn2_Layer_Slider ("bend-range.png", 13, false)
{
    setSliderStyle (juce::Slider::LinearVertical);
    // A click leaves the value where it is; a drag moves it from there.
    setSliderSnapsToMousePosition (false);
    attachToLayerParameter (panel, tree, std::move (perInstanceSettings), LayerParam::PitchBendRange);
}

Bend_Range_Screen::~Bend_Range_Screen() = default;
} // namespace Lyrn2_GUI_Helpers
