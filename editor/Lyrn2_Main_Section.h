#pragma once

#include "editor/Lyrn2_AmpEnvelope_Panel.h"
#include "editor/Lyrn2_Bank_Edit_Panel.h"
#include "editor/Lyrn2_Chorus_Panel.h"
#include "editor/Lyrn2_Control_Panel.h"
#include "editor/Lyrn2_Ensemble_Panel.h"
#include "editor/Lyrn2_Filter_Panel.h"
#include "editor/Lyrn2_GUI_Base.h"
#include "editor/Lyrn2_KeyboardRangeComponent.h"
#include "editor/Lyrn2_Keyboard_Panel.h"
#include "editor/Lyrn2_LFO_Panel.h"
#include "editor/Lyrn2_Performance_Panel.h"
#include "editor/Lyrn2_Phaser_Panel.h"
#include "editor/Lyrn2_Reverb_Panel.h"
#include "editor/Lyrn2_ThreeBandEQ_Panel.h"
#include "editor/Lyrn2_Voice_Panel.h"
#include "editor/controls/Global_Width_Button.h"
#include "editor/controls/Global_Width_Off_Icon.h"
#include "editor/controls/Global_Width_On_Icon.h"
#include "editor/controls/Layer_A_FX_Switch.h"
#include "editor/controls/Layer_B_FX_Switch.h"
#include "editor/controls/Layer_Copy_Button.h"
#include "editor/controls/Layer_Paste_Button.h"
#include "gui_lib/TranslucentOverlay.h"

class KvJuce_UPB_AlertManager;
class Lyrn2_Image_Keyboard;

/** Every control panel of the instrument, laid over the background.

    It holds the bank edit panel, the layer panels, the effect panels, the
    control panel and the keyboard range bars, the two layers' effect
    switches, the width switch with its icons and the layer copy and paste
    buttons. While the bank browser is open a
    transparent click-catcher lies over the panels below the bank selectors,
    so that a click on any panel only closes the browser. Under AAX it loads
    the factory patch when no patch is current yet (the processor does so
    itself in the other formats). Message thread. */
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
    /** From the click-catcher: a click that began and ended on the section
        closes the bank browser. */
    void mouseUp (const juce::MouseEvent& e) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** The copy button's action: the edited layer (A in link and offset mode)
        into the layer store, with its bank unless Shift is held. */
    void copyLayer();
    /** The paste button's action: the layer store into the edited layer;
        refused in link and offset mode. */
    void pasteLayer();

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
    Lyrn2_GUI_Helpers::Layer_A_FX_Switch layerAFXSwitch;
    Lyrn2_GUI_Helpers::Layer_B_FX_Switch layerBFXSwitch;
    Lyrn2_Phaser_Panel phaserPanel;
    Lyrn2_Chorus_Panel chorusPanel;
    Lyrn2_Ensemble_Panel ensemblePanel;
    Lyrn2_Reverb_Panel reverbPanel;
    Lyrn2_Keyboard_Panel keyboardPanel;
    Lyrn2_KeyboardRangeComponent keyboardRange;
    corvane::gui::TranslucentOverlay clickCatcher;
    Lyrn2_GUI_Helpers::Layer_Copy_Button copyButton;
    Lyrn2_GUI_Helpers::Layer_Paste_Button pasteButton;
    Lyrn2_GUI_Helpers::Global_Width_Button widthButton;
    Lyrn2_GUI_Helpers::Global_Width_Off_Icon widthOffIcon;
    Lyrn2_GUI_Helpers::Global_Width_On_Icon widthOnIcon;

private:
    void initCopyPasteButtons();
    void showNotification (const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_Main_Section)
};
