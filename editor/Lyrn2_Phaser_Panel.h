#pragma once

#include "core/AsyncAudioParameterListener.h"
#include "editor/Lyrn2_Effect_Panel_Base.h"
#include "editor/controls/FX_Knob.h"
#include "editor/controls/Phaser_Mode_Screen.h"
#include "editor/controls/Phaser_Sync_Button.h"

#include <array>

/** The phaser: rate (sixteen tempo divisions while synced), sync, depth,
    centre frequency, resonance, stages and mix. */
class Lyrn2_Phaser_Panel : public Lyrn2_GUI_Base,
                           public Lyrn2_Effect_Panel_Base
{
public:
    Lyrn2_Phaser_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                        juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_Phaser_Panel() override;

    void resized() override;

    /** The rate knob: while synced it snaps to the sixteen rates of the
        tempo divisions. */
    class PhaserRateKnob : public Lyrn2_GUI_Helpers::FX_Knob
    {
    public:
        using FX_Knob::FX_Knob;
        double snapValue (double attemptedValue, DragMode dragMode) override;

        /** The synced rate for an attempted rate (0 to 1); the index is kept
            to the sixteen whatever value arrives. */
        static float syncedRate (double attemptedValue) noexcept;

        bool synced = false;
        static constexpr std::array<float, 16> syncedRates { 0.0f, 0.0667f, 0.1333f, 0.2f, 0.2667f, 0.3333f,
                                                             0.4f, 0.4667f, 0.5333f, 0.6f, 0.6667f, 0.7333f,
                                                             0.8f, 0.8667f, 0.9333f, 1.0f };
    };

    PhaserRateKnob rate;
    Lyrn2_GUI_Helpers::Phaser_Sync_Button sync;
    Lyrn2_GUI_Helpers::FX_Knob depth, centreFreq, resonance;
    Lyrn2_GUI_Helpers::Phaser_Mode_Screen mode;
    Lyrn2_GUI_Helpers::FX_Knob mix;

private:
    corvane::AsyncAudioParameterListener syncListener;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Phaser_Panel)
};
