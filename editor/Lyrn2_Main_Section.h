#pragma once

#include "editor/Lyrn2_GUI_Base.h"

class KvJuce_UPB_AlertManager;
class Lyrn2_Image_Keyboard;

/** Every control panel of the instrument, laid over the background.

    Stand-in: it carries the interface the instrument GUI uses and the two
    bank selectors (a click opens the bank browser for that layer); the
    panels issue replaces it in place (see the notes on stand-ins). */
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_Main_Section)
};
