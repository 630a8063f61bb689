/*
 * Wraps the rows in one area they fill, and reports the height that area needs to show them all.
 */
#include "gui_lib/PluginSettingsWindow.h"

namespace corvane::gui
{
PluginSettingsWindow::PluginSettingsWindow (std::shared_ptr<juce::ValueTree> settings,
                                            const std::vector<PluginSettingsComponent::Setting>& rows,
                                            juce::AudioProcessor* processorToUse)
    : processor (processorToUse),
      settingsComponent (std::move (settings), rows)
{
    addAndMakeVisible (settingsComponent);
}

void PluginSettingsWindow::resized()
{
    settingsComponent.setBounds (getLocalBounds());
}

int PluginSettingsWindow::getRequiredHeight() const noexcept
{
    // Every row's gap counts, the last one's too: three rows need 108 px.
    return (PluginSettingsComponent::rowHeight + PluginSettingsComponent::rowGap) * settingsComponent.getNumRows();
}
} // namespace corvane::gui
