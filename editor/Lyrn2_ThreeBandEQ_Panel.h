/*
 * Declares the equaliser panel, whose five small knobs are public members built and bound by its
 * constructor.
 */
#pragma once

#include "editor/Lyrn2_GUI_Base.h"
#include "editor/controls/Layer_Knob_Small.h"

/** A layer's three-band equaliser: three gains and two crossovers. */
class Lyrn2_ThreeBandEQ_Panel : public Lyrn2_GUI_Base
{
public:
    Lyrn2_ThreeBandEQ_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                             juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_ThreeBandEQ_Panel() override;

    void resized() override;

    /* Members are constructed in this declared order, which matches the constructor's list. */
    Lyrn2_GUI_Helpers::Layer_Knob_Small lowGain, midGain, highGain, lowCrossover, highCrossover;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_ThreeBandEQ_Panel)
};
