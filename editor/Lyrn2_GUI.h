#pragma once

#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/Lyrn2_BankBrowser.h"
#include "browser/gui/Lyrn2_PatchBrowser.h"
#include "core/AsyncAudioParameterListener.h"
#include "editor/Border.h"
#include "editor/ErrorAlertDisplay.h"
#include "editor/Lyrn2_GUI_Base.h"
#include "editor/Lyrn2_Image_Keyboard.h"
#include "editor/Lyrn2_LookAndFeel.h"
#include "editor/Lyrn2_Main_Section.h"
#include "gui_lib/ContactSupportWindow.h"
#include "gui_lib/DisplayRefreshSweep.h"

class Lyrn2_PluginFrameComponent;

/** The instrument's own interface, between the editor's header and footer:
    the background, the panels, the keyboard, the two browsers over them and
    the outlines that tie the open bank browser to its layer's selector.

    It keeps the browsers' visibility in step with the settings trees
    ("isBrowserVisible", "BankBrowserVisible"), answers the editor's edit-mode
    commands, shows a slider's value in the header when it is clicked, and
    shows its children's alerts and notifications, and the errors the
    instance reports, through one alert manager.
    It is laid out once, at the background's size; the editor scales it.
    Message thread. */
class Lyrn2_GUI : public Lyrn2_GUI_Base,
                  public juce::ApplicationCommandTarget,
                  public juce::ValueTree::Listener,
                  public juce::ChangeListener,
                  public juce::ComponentListener
{
public:
    Lyrn2_GUI (juce::AudioProcessorValueTreeState& parameters, Lyrn2AudioProcessor& processor,
               juce::AudioProcessorEditor& editor, std::shared_ptr<juce::ValueTree> userSettings,
               juce::ValueTree& perInstanceSettings, Lyrn2_PluginFrameComponent& frame);
    ~Lyrn2_GUI() override;

    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    //==============================================================================
    enum CommandIDs
    {
        openSettings = 1,
        editModeA = 2,
        editModeB = 3,
        editModeLink = 4
    };

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    //==============================================================================
    Lyrn2_PatchBrowser& getPatchBrowser() noexcept            { return patchBrowser; }
    Lyrn2_BankBrowser& getBankBrowser() noexcept              { return bankBrowser; }
    Lyrn2_Main_Section& getMainSection() noexcept             { return mainSection; }
    Lyrn2_Image_Keyboard& getKeyboard() noexcept              { return keyboard; }
    juce::ImageComponent& getVoicesLabel() noexcept           { return voicesLabel; }
    corvane::gui::ContactSupportWindow& getMissingResourcePanel() noexcept { return missingResourcePanel; }
    Border& getBorder (int layer) noexcept                    { return layer == 1 ? border1 : border0; }
    Lyrn2_LookAndFeel& getLookAndFeelOfGui() noexcept         { return lookAndFeel; }
    /** Set to "1" in the environment, notifications stay a day: the hosted
        editor's tests capture one over seconds on a loaded machine, longer
        than its real stay. */
    static constexpr const char* holdNotificationsVariable = "LYRN_TEST_HOLD_NOTIFICATIONS";

    KvJuce_UPB_AlertManager& getAlertManager() noexcept       { return alertManager; }
    /** The background image; invalid when it could not be read. */
    const juce::Image& getBackgroundImage() const noexcept    { return backgroundImage; }
    /** Where the bank browser opens for layer 0 (A) or 1 (B). */
    juce::Rectangle<int> getBankBrowserArea (int layer) const noexcept { return layer == 1 ? layerBArea : layerAArea; }

private:
    void layoutBankBrowser();
    /** Opens the bank browser for a layer (0 or 1), or closes it (-1). */
    void showBankBrowser (int layer);
    void applyFontSize (const juce::var& choice);
    void showVoicesLabel (bool shouldShow);

    Lyrn2AudioProcessor& processor;
    Lyrn2_PluginFrameComponent& frame;
    Lyrn2_PatchBrowser patchBrowser;
    juce::Image backgroundImage;
    juce::ImageComponent background;
    juce::Image voicesLabelImage;
    juce::ImageComponent voicesLabel;
    bool voicesLabelShown = false;
    Lyrn2_Image_Keyboard keyboard;
    Lyrn2_Main_Section mainSection;
    Lyrn2_LookAndFeel lookAndFeel;
    Lyrn2_BankBrowser bankBrowser;
    juce::Rectangle<int> layerAArea, layerBArea;
    Border border0, border1;
    KvJuce_UPB_AlertManager alertManager;
    std::unique_ptr<corvane::gui::ErrorAlertDisplay> errorAlerts;
    corvane::gui::ContactSupportWindow missingResourcePanel;
    corvane::AsyncAudioParameterListener ensembleTypeListener;
    bool firstLayoutPending = true;
    // On screen, the window's refresh runs the audio side's pending updates.
    corvane::gui::DisplayRefreshSweep refreshSweep { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_GUI)
};
