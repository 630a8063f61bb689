/*
 * Declares the amplitude envelope panel: a Lyrn2_GUI_Base whose four public vertical layer sliders
 * are bound and laid out in its source file.
 */
#pragma once

#include "editor/Lyrn2_GUI_Base.h"
#include "editor/controls/Layer_Slider_Vertical.h"

/** A layer's amplitude envelope: attack, decay, sustain and release. */
class Lyrn2_AmpEnvelope_Panel : public Lyrn2_GUI_Base
{
public:
    Lyrn2_AmpEnvelope_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                             juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_AmpEnvelope_Panel() override;

    void resized() override;

    /* Public so that other code can reach each slider; they are built in this declaration order. */
    Lyrn2_GUI_Helpers::Layer_Slider_Vertical attack, decay, sustain, release;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_AmpEnvelope_Panel)
};
