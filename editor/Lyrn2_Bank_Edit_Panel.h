#pragma once

#include "editor/Lyrn2_GUI_Base.h"
#include "editor/controls/Layer_Edit_Button.h"
#include "editor/controls/Layer_Solo_Button.h"
#include "gui_lib/TriangleButton.h"
#include "library/Lyrn2_BankManager.h"

/** The strip at the top of the instrument window: per layer the name of the
    bank it plays, with arrows stepping to the previous and next bank and a
    click opening the bank browser for that layer; between them the edit
    buttons (layer A, layer B, link) and at the ends the solo buttons.

    "EDIT_MODE" and "SOLO_MODE" are written through the parameter tree's undo
    manager, one step per click; "BankBrowserVisible" (0 closed, 1 layer A,
    2 layer B) without undo. The names follow the bank manager's
    bankLoadsFinished. Message thread only. */
class Lyrn2_Bank_Edit_Panel : public Lyrn2_GUI_Base,
                              public Lyrn2_BankManager::Listener,
                              public juce::ValueTree::Listener
{
public:
    Lyrn2_Bank_Edit_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                           juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_Bank_Edit_Panel() override;

    /** One layer's bank name with its two arrows. A click (pressed and
        released inside) opens or closes the bank browser for the layer; its
        open state is an unseen toggle. Outlined in the layer's colour while
        the layer is edited (both in the link colour when linked), and not
        at all while the bank browser is open. */
    class BankSelector : public juce::Component
    {
    public:
        explicit BankSelector (int layer);
        ~BankSelector() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseUp (const juce::MouseEvent& e) override;

        /** The outline's colour for the edit mode (the background's when none shows). */
        juce::Colour getOutlineColour() const;

        juce::Label label;
        corvane::gui::TriangleButton upArrow, downArrow;
        juce::ToggleButton toggle;
        const int layer;
        int editMode = 0;
        bool bankBrowserClosed = false;
        const juce::Colour layerColour;

    private:
        JUCE_DECLARE_NON_COPYABLE (BankSelector)
    };

    void paint (juce::Graphics& g) override;
    void resized() override;

    void bankLoadsFinished (Lyrn2_BankManager*) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    BankSelector& getSelector (int layer) noexcept { return layer == 1 ? selectorB : selectorA; }
    Lyrn2_GUI_Helpers::Layer_Edit_Button& getEditButton (int mode) noexcept;
    Lyrn2_GUI_Helpers::Layer_Solo_Button& getSoloButton (int layer) noexcept { return layer == 1 ? soloB : soloA; }

    /** Whether the link line between the two selectors is drawn. */
    bool isLinkLineShown() const noexcept { return editMode == 2 && bankBrowserClosed; }

private:
    void initBankSelectors();
    void initEditModeButtons();
    void initSoloButtons();
    void showBankNames();
    void openActionFor (int layer);
    void editActionFor (int mode);
    void soloActionFor (int layer);

    Lyrn2AudioProcessor& processor;
    Lyrn2_BankManager& bankManager;
    int editMode = 0;
    bool bankBrowserClosed = false;

    Lyrn2_GUI_Helpers::Layer_Edit_Button editA { 0 }, editB { 1 }, link { 2 };
    Lyrn2_GUI_Helpers::Layer_Solo_Button soloA { 0 }, soloB { 1 };
    BankSelector selectorA { 0 }, selectorB { 1 };

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Bank_Edit_Panel)
};
