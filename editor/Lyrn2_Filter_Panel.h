/*
 * Declares one layer's filter panel: a large cutoff knob, small resonance and tracking knobs, type
 * and mode sliders, and five vertical sliders for the filter envelope, all held as public members.
 */
#pragma once

#include "editor/Lyrn2_GUI_Base.h"
#include "editor/controls/Filter_Mode_Slider.h"
#include "editor/controls/Filter_Type_Slider.h"
#include "editor/controls/Layer_Knob_Big.h"
#include "editor/controls/Layer_Knob_Small.h"
#include "editor/controls/Layer_Slider_Vertical.h"

/** A layer's filter: cutoff, resonance, key tracking, type, mode and its envelope. */
class Lyrn2_Filter_Panel : public Lyrn2_GUI_Base
{
public:
    Lyrn2_Filter_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                        juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_Filter_Panel() override;

    void resized() override;

    Lyrn2_GUI_Helpers::Layer_Knob_Big cutoff;
    Lyrn2_GUI_Helpers::Layer_Knob_Small resonance, tracking;
    Lyrn2_GUI_Helpers::Filter_Type_Slider type;
    Lyrn2_GUI_Helpers::Filter_Mode_Slider mode;
    /* Members are built in this declaration order whatever the constructor's initialiser list
       says, so one control that depends on another must be declared after it. */
    Lyrn2_GUI_Helpers::Layer_Slider_Vertical envelopeAmount, envelopeAttack, envelopeDecay, envelopeSustain, envelopeRelease;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Filter_Panel)
};
