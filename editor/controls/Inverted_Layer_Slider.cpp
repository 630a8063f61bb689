/*
 * Builds a vertical Lyrn2_Layer_Slider whose mapping between position and value is mirrored, so
 * the two ends of the track swap.
 */
#include "editor/controls/Inverted_Layer_Slider.h"

namespace Lyrn2_GUI_Helpers
{
Inverted_Layer_Slider::Inverted_Layer_Slider (const juce::String& imageName, int frames)
    : Lyrn2_Layer_Slider (imageName, frames, false)
{
    reversed = true;
    setSliderStyle (juce::Slider::LinearVertical);
}

Inverted_Layer_Slider::~Inverted_Layer_Slider() = default;

double Inverted_Layer_Slider::proportionOfLengthToValue (double proportion)
{
    // Both conversions flip p to 1 − p, so they stay inverse: a proportion of 0.25 is read as the
    // base's 0.75.
    return Lyrn2_Layer_Slider::proportionOfLengthToValue (1.0 - proportion);
}

double Inverted_Layer_Slider::valueToProportionOfLength (double value)
{
    return 1.0 - Lyrn2_Layer_Slider::valueToProportionOfLength (value);
}
} // namespace Lyrn2_GUI_Helpers
