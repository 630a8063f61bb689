/*
 * Declares the master panel: a Lyrn2_GUI_Base with one public balance slider and two public knobs,
 * bound to the master parameters in its source file.
 */
#pragma once

#include "editor/Lyrn2_GUI_Base.h"
#include "editor/controls/Global_Balance_Horizontal_Slider.h"
#include "editor/controls/Global_Volume_Knob.h"

/** The instrument's master gain, balance and tune. */
class Lyrn2_Control_Panel : public Lyrn2_GUI_Base
{
public:
    Lyrn2_Control_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                         juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_Control_Panel() override;

    void resized() override;

    Lyrn2_GUI_Helpers::Global_Balance_Horizontal_Slider balance;
    Lyrn2_GUI_Helpers::Global_Volume_Knob gain, tune;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Control_Panel)
};
