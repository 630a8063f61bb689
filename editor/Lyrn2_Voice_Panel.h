#pragma once

#include "editor/Lyrn2_GUI_Base.h"
#include "editor/controls/Layer_Knob_Small.h"
#include "editor/controls/Layer_Slider_Horizontal.h"

/** Tune, detune, level and pan of a layer, and its tape wow, flutter and drift. */
class Lyrn2_Voice_Panel : public Lyrn2_GUI_Base,
                          public juce::ValueTree::Listener
{
public:
    Lyrn2_Voice_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                       juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_Voice_Panel() override;

    void resized() override;

    /** Moves in whole semitones unless the fine-tune modifier (Shift) is held. */
    class TuneSlider : public Lyrn2_GUI_Helpers::Layer_Knob_Small
    {
    public:
        using Layer_Knob_Small::Layer_Knob_Small;
        double snapValue (double attemptedValue, DragMode dragMode) override;

        int fineTuneModifier = juce::ModifierKeys::shiftModifier;
    };

    TuneSlider tune;
    Lyrn2_GUI_Helpers::Layer_Knob_Small detune, level;
    Lyrn2_GUI_Helpers::Layer_Slider_Horizontal pan;
    Lyrn2_GUI_Helpers::Layer_Knob_Small wowSpeed, wowLevel, instability, flutterSpeed, flutterLevel;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Voice_Panel)
};
