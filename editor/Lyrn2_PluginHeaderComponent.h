#pragma once

#include "browser/gui/Lyrn2_PatchBrowser.h"
#include "editor/Lyrn2_Parameter_Display.h"
#include "library/Lyrn2_BankManager.h"

#include <memory>

/** The bar across the top of the editor: logo, browse and save buttons, the
    patch read-out, patch stepping, the bank-load spinner and the settings
    button.

    Stand-in: it carries the interface the editor container calls, the
    read-out, a settings button and a "Browse" button; the header issue
    replaces it in place (see the notes on stand-ins). */
class Lyrn2_PluginHeaderComponent : public juce::Component,
                                    public juce::ValueTree::Listener,
                                    public KvJuce_UniversalPatchManager::Listener,
                                    public Lyrn2_BankManager::Listener
{
public:
    explicit Lyrn2_PluginHeaderComponent (juce::AudioProcessorValueTreeState& parameters);
    ~Lyrn2_PluginHeaderComponent() override;

    void setSettingsTree (juce::ValueTree& perInstanceSettings);
    void setPatchBrowser (Lyrn2_PatchBrowser& browser);
    void setPatchManager (KvJuce_UniversalPatchManager& manager);

    /** The editor sets its click action (open or hide the settings window). */
    juce::Button& getSettingsButton() noexcept { return settingsButton; }
    Lyrn2_Parameter_Display& getParameterDisplay() noexcept { return *readOut; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void patchLoaded() override;

private:
    [[maybe_unused]] juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree* settings = nullptr;
    juce::TextButton settingsButton { "Settings" }, browseButton { "Browse" };
    Lyrn2_PatchBrowser* patchBrowser = nullptr;
    std::unique_ptr<Lyrn2_Parameter_Display> readOut;
    KvJuce_UniversalPatchManager* patchManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_PluginHeaderComponent)
};
