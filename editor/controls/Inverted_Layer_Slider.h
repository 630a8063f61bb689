#pragma once

#include "editor/Lyrn2_Layer_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** A vertical layer slider turned upside down, its strip read from the last
    frame to the first. The two reversals cancel: frame k shows value k, as
    the strip is drawn. */
class Inverted_Layer_Slider : public Lyrn2_Layer_Slider
{
public:
    Inverted_Layer_Slider (const juce::String& imageName, int frameCount);
    ~Inverted_Layer_Slider() override;

    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

private:
    JUCE_DECLARE_NON_COPYABLE (Inverted_Layer_Slider)
};
} // namespace Lyrn2_GUI_Helpers
