#pragma once

#include "editor/Lyrn2_AmpEnvelope_Panel.h"
#include "editor/Lyrn2_Bank_Edit_Panel.h"
#include "editor/Lyrn2_Chorus_Panel.h"
#include "editor/Lyrn2_Control_Panel.h"
#include "editor/Lyrn2_Ensemble_Panel.h"
#include "editor/Lyrn2_Filter_Panel.h"
#include "editor/Lyrn2_GUI_Base.h"
#include "editor/Lyrn2_LFO_Panel.h"
#include "editor/Lyrn2_Performance_Panel.h"
#include "editor/Lyrn2_Phaser_Panel.h"
#include "editor/Lyrn2_Reverb_Panel.h"
#include "editor/Lyrn2_ThreeBandEQ_Panel.h"
#include "editor/Lyrn2_Voice_Panel.h"

class KvJuce_UPB_AlertManager;
class Lyrn2_Image_Keyboard;

/** Every control panel of the instrument, laid over the background.

    It holds the bank edit panel, the layer panels, the effect panels and the
    control panel. */
class Lyrn2_Main_Section : public Lyrn2_GUI_Base,
                           public juce::ValueTree::Listener
{
public:
    Lyrn2_Main_Section (juce::AudioProcessorValueTreeState& parameters, juce::AudioProcessorEditor& editor,
                        Lyrn2_GUI_Base* parentGUI, Lyrn2AudioProcessor& processor,
                        std::shared_ptr<juce::ValueTree> userSettings, juce::ValueTree& perInstanceSettings,
                        Lyrn2_Image_Keyboard& keyboard);
    ~Lyrn2_Main_Section() override;

    /** The instrument GUI's alert manager, for the copy and paste notices. */
    void setAlertManager (KvJuce_UPB_AlertManager* manager) noexcept { alertManager = manager; }

    /** The bank selector of layer 0 (A) or 1 (B): the bank browser opens below it. */
    juce::Component& getBankSelector (int layer) noexcept;

    void resized() override;

protected:
    Lyrn2AudioProcessor& processor;
    Lyrn2_Image_Keyboard& keyboard;
    KvJuce_UPB_AlertManager* alertManager = nullptr;

public:
    Lyrn2_Bank_Edit_Panel bankEditPanel;
    Lyrn2_Voice_Panel voicePanel;
    Lyrn2_LFO_Panel lfoPanel;
    Lyrn2_Filter_Panel filterPanel;
    Lyrn2_AmpEnvelope_Panel ampEnvelopePanel;
    Lyrn2_ThreeBandEQ_Panel eqPanel;
    Lyrn2_Performance_Panel performancePanel;
    Lyrn2_Control_Panel controlPanel;

    Lyrn2_Phaser_Panel phaserPanel;
    Lyrn2_Chorus_Panel chorusPanel;
    Lyrn2_Ensemble_Panel ensemblePanel;
    Lyrn2_Reverb_Panel reverbPanel;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_Main_Section)
};
