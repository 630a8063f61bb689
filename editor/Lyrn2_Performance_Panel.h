/*
 * Declares the performance panel, a non-copyable Lyrn2_GUI_Base child whose five controls are
 * public members. They are built in the constructor from the parameter tree and the per-instance
 * settings, and placed in resized.
 */
#pragma once

#include "editor/Lyrn2_GUI_Base.h"
#include "editor/controls/Bend_Range_Screen.h"
#include "editor/controls/Layer_Knob_Small.h"

/** A layer's playing response: bend range, velocity and aftertouch amounts. */
class Lyrn2_Performance_Panel : public Lyrn2_GUI_Base
{
public:
    Lyrn2_Performance_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                             juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_Performance_Panel() override;

    void resized() override;

    Lyrn2_GUI_Helpers::Bend_Range_Screen bendRange;
    Lyrn2_GUI_Helpers::Layer_Knob_Small velocityToVolume, velocityToVCF, aftertouchToBrake, aftertouchToVCF;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Performance_Panel)
};
