#pragma once

#include "gui_lib/PluginSettingsComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::gui
{
/** The settings area of the settings dialogue: the rows, filling it. A
    standalone application would add its audio and MIDI device section here;
    the plug-ins have none. Message thread. */
class PluginSettingsWindow : public juce::Component
{
public:
    PluginSettingsWindow (std::shared_ptr<juce::ValueTree> settings,
                          const std::vector<PluginSettingsComponent::Setting>& rows,
                          juce::AudioProcessor* processor);

    void resized() override;

    /** 36 px per row: a 24 px box and a 12 px gap. */
    int getRequiredHeight() const noexcept;

    PluginSettingsComponent& getSettingsComponent() noexcept { return settingsComponent; }

private:
    [[maybe_unused]] juce::AudioProcessor* processor;
    PluginSettingsComponent settingsComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettingsWindow)
};
} // namespace corvane::gui
