#pragma once

#include "core/AsyncAudioParameterListener.h"
#include "editor/Lyrn2_GUI_Base.h"
#include "editor/controls/LFO_Destination_Screen.h"
#include "editor/controls/LFO_Shape_Slider.h"
#include "editor/controls/Layer_Knob_Small.h"
#include "editor/controls/Layer_Sync_Button.h"

#include <array>

/** A layer's LFO: rate (sixteen tempo divisions while synced), amount, fade-in,
    smoothing, destination, shape and sync. */
class Lyrn2_LFO_Panel : public Lyrn2_GUI_Base,
                        public juce::ValueTree::Listener
{
public:
    Lyrn2_LFO_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                     juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_LFO_Panel() override;

    void resized() override;
    /** The destination menu's item height follows the editor's scale. */
    void setScaleTransform (juce::AffineTransform editorScale) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** The rate knob: while synced it snaps to the sixteen rates of the
        tempo divisions. */
    class SyncedKnob : public Lyrn2_GUI_Helpers::Layer_Knob_Small
    {
    public:
        using Layer_Knob_Small::Layer_Knob_Small;
        double snapValue (double attemptedValue, DragMode dragMode) override;

        /** The synced rate for an attempted rate; the index is kept to the
            sixteen whatever value arrives. */
        static float syncedRate (double attemptedValue) noexcept;

        bool synced = false;
        static constexpr std::array<float, 16> syncedRates { 0.125f, 0.785318f, 1.44807f, 2.10312f, 2.76587f, 3.42092f,
                                                             4.07596f, 4.73871f, 5.39376f, 6.06057f, 6.71562f, 7.37066f,
                                                             8.02571f, 8.68846f, 9.34351f, 10.0f };
    };

    SyncedKnob rate;
    Lyrn2_GUI_Helpers::Layer_Knob_Small amount, fadeIn, smooth;
    Lyrn2_GUI_Helpers::LFO_Destination_Screen target;
    Lyrn2_GUI_Helpers::LFO_Shape_Slider shape;
    Lyrn2_GUI_Helpers::Layer_Sync_Button sync;

private:
    void initialiseLfoSyncListener (SyncedKnob& knob, int layer, corvane::AsyncAudioParameterListener& listener);

    std::array<corvane::AsyncAudioParameterListener, 2> syncListeners;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_LFO_Panel)
};
