#pragma once

#include "editor/Lyrn2_GUI.h"
#include "editor/Lyrn2_PluginFrameComponent.h"
#include "gui_lib/PluginSettingsComponent.h"
#include "gui_lib/PluginSettingsDialogue.h"

#include <memory>
#include <vector>

/** The editor's content at its natural size: the frame (header and footer)
    over the instrument GUI. The editor scales it as a whole; its own size
    never changes. It also owns the settings window. Message thread. */
class PluginGUIContainer : public juce::Component,
                           public juce::ChangeListener
{
public:
    PluginGUIContainer (Lyrn2AudioProcessor& processor, juce::AudioProcessorEditor& editor);
    ~PluginGUIContainer() override;

    /** Wires header and footer to the processor; once, after the GUI is built. */
    void initialiseFrameComponent();

    void resized() override;

    /** The settings button's action: hides a visible settings window, else
        opens a fresh one. */
    void showSettingsWindow();

    /** The settings window's content at the size the window shows it, with
        the current values. */
    std::unique_ptr<corvane::gui::PluginSettingsDialogue> createSettingsDialogue();

    /** The seven rows of the settings window, in their order; each stores the
        index of its chosen item in a property of the "user" tree. */
    static std::vector<corvane::gui::PluginSettingsComponent::Setting> createSettingsList();

    /** Runs the settings button's click action. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    Lyrn2_PluginFrameComponent& getFrame() noexcept { return frame; }
    Lyrn2_GUI& getGUI() noexcept                   { return gui; }
    juce::DialogWindow* getSettingsWindow() noexcept { return settingsWindow.get(); }

private:
    Lyrn2AudioProcessor& processor;
    std::shared_ptr<juce::ValueTree> userSettings;
    std::unique_ptr<juce::DialogWindow> settingsWindow;
    Lyrn2_PluginFrameComponent frame;
    Lyrn2_GUI gui;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGUIContainer)
};
