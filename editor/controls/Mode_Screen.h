#pragma once

#include "editor/Lyrn2_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** A read-out of an effect's mode that steps on a click (ClickStepping) and
    never drags. A double-click does not reset it: its two clicks have
    stepped already. */
class Mode_Screen : public Lyrn2_Slider
{
public:
    Mode_Screen (const juce::String& imageName, int frameCount,
                 juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    ~Mode_Screen() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

private:
    JUCE_DECLARE_NON_COPYABLE (Mode_Screen)
};
} // namespace Lyrn2_GUI_Helpers
