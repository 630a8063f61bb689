#pragma once

#include "editor/Lyrn2_AmpEnvelope_Panel.h"
#include "editor/Lyrn2_Control_Panel.h"
#include "editor/Lyrn2_Filter_Panel.h"
#include "editor/Lyrn2_GUI_Base.h"
#include "editor/Lyrn2_LFO_Panel.h"
#include "editor/Lyrn2_Performance_Panel.h"
#include "editor/Lyrn2_ThreeBandEQ_Panel.h"
#include "editor/Lyrn2_Voice_Panel.h"

class KvJuce_UPB_AlertManager;
class Lyrn2_Image_Keyboard;

/** Every control panel of the instrument, laid over the background.

    It holds the layer panels and the control panel. The bank selectors are
    still stand-ins (a click opens the bank browser for that layer) until the
    bank edit panel replaces them. */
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

private:
    /** Opens the bank browser for its layer when clicked. */
    class BankSelector : public juce::Component
    {
    public:
        BankSelector (juce::ValueTree& perInstanceSettings, int layer);
        void mouseUp (const juce::MouseEvent&) override;

    private:
        juce::ValueTree& settings;
        const int layer;
    };

    BankSelector selectorA, selectorB;

public:
    Lyrn2_Voice_Panel voicePanel;
    Lyrn2_LFO_Panel lfoPanel;
    Lyrn2_Filter_Panel filterPanel;
    Lyrn2_AmpEnvelope_Panel ampEnvelopePanel;
    Lyrn2_ThreeBandEQ_Panel eqPanel;
    Lyrn2_Performance_Panel performancePanel;
    Lyrn2_Control_Panel controlPanel;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_Main_Section)
};
