#pragma once

#include "core/AsyncAudioParameterListener.h"
#include "editor/Lyrn2_Effect_Panel_Base.h"
#include "editor/controls/Ensemble_Type_Slider.h"
#include "editor/controls/Ensemble_Voices_Screen.h"
#include "editor/controls/FX_Knob.h"

/** The ensemble: detune, mix and the engine switch, with the voice count
    (first engine) or the tone (second engine) in one shared place. */
class Lyrn2_Ensemble_Panel : public Lyrn2_GUI_Base,
                             public Lyrn2_Effect_Panel_Base
{
public:
    Lyrn2_Ensemble_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                          juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_Ensemble_Panel() override;

    void resized() override;

    Lyrn2_GUI_Helpers::FX_Knob detune;
    Lyrn2_GUI_Helpers::Ensemble_Voices_Screen voices;
    Lyrn2_GUI_Helpers::FX_Knob mix, tone;
    Lyrn2_GUI_Helpers::Ensemble_Type_Slider type;

private:
    corvane::AsyncAudioParameterListener typeListener;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Ensemble_Panel)
};
