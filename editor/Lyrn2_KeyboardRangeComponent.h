#pragma once

#include "editor/Lyrn2_GUI_Base.h"
#include "editor/Lyrn2_KeyboardRangeSlider.h"

class Lyrn2_Image_Keyboard;

/** Holds the range slider over the keyboard and paints its bars. It covers
    far more than the keyboard panel that clips it, so it takes no clicks
    itself: only the slider's bars do. Message thread. */
class Lyrn2_KeyboardRangeComponent : public Lyrn2_GUI_Base
{
public:
    Lyrn2_KeyboardRangeComponent (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                  juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI,
                                  Lyrn2_Image_Keyboard& keyboard);
    ~Lyrn2_KeyboardRangeComponent() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    Lyrn2_KeyboardRangeSlider& getSlider() noexcept { return slider; }

private:
    Lyrn2_KeyboardRangeSlider slider;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_KeyboardRangeComponent)
};
