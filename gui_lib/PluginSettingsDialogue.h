#pragma once

#include "gui_lib/DialogLF.h"
#include "gui_lib/PluginSettingsWindow.h"

namespace corvane::gui
{
/** The content of the editor's "Settings" window: the maker's logo, a title
    naming the product, the plug-in format and the version, a "Manual"
    button, and the settings rows. It draws with its own DialogLF, inherited
    by everything in it. The editor builds a new one, with fresh rows, each
    time it opens the window. Message thread. */
class PluginSettingsDialogue : public juce::Component
{
public:
    PluginSettingsDialogue (std::shared_ptr<juce::ValueTree> settings,
                            const std::vector<PluginSettingsComponent::Setting>& rows,
                            juce::AudioProcessor* processor);
    ~PluginSettingsDialogue() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    PluginSettingsWindow& getSettingsWindow() noexcept { return window; }
    juce::Label& getTitle() noexcept                   { return title; }
    juce::TextButton& getManualButton() noexcept       { return manualButton; }

    /** "Lyrn IV (<format>) - v<version>". */
    static juce::String makeTitle (int wrapperType);

private:
    DialogLF lookAndFeel;
    PluginSettingsWindow window;
    std::unique_ptr<juce::Drawable> logo;
    juce::Label title;
    juce::TextButton manualButton { "Manual" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettingsDialogue)
};

/** The plug-in format's name for a juce::AudioProcessor::WrapperType value
    ("VST", "VST3", "AAX", ...); empty for a value it does not know. */
juce::String getPluginFormatName (int wrapperType);
} // namespace corvane::gui
