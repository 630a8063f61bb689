#pragma once

#include "editor/Lyrn2_Slider.h"

namespace Lyrn2_GUI_Helpers
{
/** A read-out of an effect's mode. A vertical drag moves it relatively (a
    press never jumps it); a click steps it (ClickStepping), and so does the
    release of a drag that left the value where it was, while a drag that
    moved it ends there. A double-click returns it to the parameter's default
    once both its clicks have stepped (while learning, it clears the
    mapping). The release ends the drag and any gesture it opened. */
class Mode_Screen : public Lyrn2_Slider
{
public:
    Mode_Screen (const juce::String& imageName, int frameCount,
                 juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    ~Mode_Screen() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    double valueAtPress = 0.0;

    JUCE_DECLARE_NON_COPYABLE (Mode_Screen)
};
} // namespace Lyrn2_GUI_Helpers
