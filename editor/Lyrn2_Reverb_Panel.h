#pragma once

#include "editor/Lyrn2_Effect_Panel_Base.h"
#include "editor/controls/FX_Knob.h"
#include "editor/controls/Reverb_Preset_Display.h"

/** The reverb: pre-delay, decay, size, modulation rate and depth, damping,
    mix, and the preset read-out (1 to 5, one more than the per-instance
    "ReverbPreset", which the processor answers by loading that preset). */
class Lyrn2_Reverb_Panel : public Lyrn2_GUI_Base,
                           public Lyrn2_Effect_Panel_Base
{
public:
    Lyrn2_Reverb_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                        juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_Reverb_Panel() override;

    void resized() override;
    /** The preset menu's item height follows the editor's scale. */
    void setScaleTransform (juce::AffineTransform editorScale) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    Lyrn2_GUI_Helpers::FX_Knob predelay, decay, size, modFrequency, modDepth, damping, mix;
    Lyrn2_GUI_Helpers::Reverb_Preset_Display preset;

private:
    void presetChosen();

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Reverb_Panel)
};
