/*
 * Declares the chorus panel. Lyrn2_GUI_Base comes before Lyrn2_Effect_Panel_Base in the base list,
 * so the GUI base exists before the effect base takes it as its owner panel.
 */
#pragma once

#include "editor/Lyrn2_Effect_Panel_Base.h"
#include "editor/controls/Chorus_Mode_Screen.h"
#include "editor/controls/FX_Knob.h"

/** The chorus: rate, depth, mode and mix. */
class Lyrn2_Chorus_Panel : public Lyrn2_GUI_Base,
                           public Lyrn2_Effect_Panel_Base
{
public:
    Lyrn2_Chorus_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                        juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_Chorus_Panel() override;

    void resized() override;

    /* Declared in the order the constructor builds them. */
    Lyrn2_GUI_Helpers::FX_Knob rate, depth;
    Lyrn2_GUI_Helpers::Chorus_Mode_Screen mode;
    Lyrn2_GUI_Helpers::FX_Knob mix;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Chorus_Panel)
};
