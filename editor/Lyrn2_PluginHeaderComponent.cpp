/*
 * Extends the shared header with a bank-loading spinner and a click-to-browse read-out.
 * setBankManager or bankLoadStarted records the manager, and the header listens to it. The spinner
 * is built on a start notification and on each layout while jobs are pending, and removed when
 * bankLoadsFinished finds no job left. mouseUp opens the browser when a click rests on the patch
 * name.
 */
#include "editor/Lyrn2_PluginHeaderComponent.h"

Lyrn2_PluginHeaderComponent::Lyrn2_PluginHeaderComponent (juce::AudioProcessorValueTreeState& parameterTree)
    : corvane::gui::PluginHeaderComponent<Lyrn2_Parameter_Display, Lyrn2_PatchBrowser> (parameterTree)
{
}

Lyrn2_PluginHeaderComponent::~Lyrn2_PluginHeaderComponent()
{
    if (bankManager != nullptr)
        bankManager->removeListener (this);
}

// Switching managers drops the old listener. Jobs already pending show the spinner at once, since
// their start notification has already gone by.
void Lyrn2_PluginHeaderComponent::setBankManager (Lyrn2_BankManager& manager)
{
    if (bankManager != nullptr)
        bankManager->removeListener (this);

    bankManager = &manager;
    manager.addListener (this);

    if (manager.getNumPendingJobs() > 0)
        showLoadIndicator();
}

juce::Rectangle<int> Lyrn2_PluginHeaderComponent::getLoadIndicatorArea() const
{
    // For example, a height of 83 gives a 42 px square at y 21.
    const int side = juce::roundToInt (getHeight() * 0.5);
    return { saveButton.getRight() + 22, juce::roundToInt (getHeight() * 0.25), side, side };
}

void Lyrn2_PluginHeaderComponent::showLoadIndicator()
{
    // Replacing the bar deletes the previous one, and a deleted Component leaves its parent.
    loadIndicator = std::make_unique<juce::ProgressBar> (progress);
    loadIndicator->setPercentageDisplay (false); // JUCE would show "0%" until its first tick
    addAndMakeVisible (*loadIndicator);
    loadIndicator->setBounds (getLoadIndicatorArea());
}

void Lyrn2_PluginHeaderComponent::resized()
{
    PluginHeaderComponent::resized();

    // The spinner is rebuilt at its new area after the base lays out the bar.
    if (bankManager != nullptr && bankManager->getNumPendingJobs() > 0)
        showLoadIndicator();
}

void Lyrn2_PluginHeaderComponent::mouseUp (const juce::MouseEvent& e)
{
    const auto event = e.getEventRelativeTo (this);
    const auto area = readOut->getBounds();

    // The click must start and end inside the read-out, with no edit in progress and no hold timer
    // running, meaning the patch name is resting there.
    if (area.contains (event.getMouseDownPosition()) && area.contains (event.getPosition())
        && ! readOut->getValueLabel().isBeingEdited() && ! readOut->isTimerRunning())
        browseClicked();
}

void Lyrn2_PluginHeaderComponent::bankLoadStarted (Lyrn2_BankManager* manager)
{
    // Adopts the sender when setBankManager has not been called, so later checks can see its jobs.
    if (bankManager == nullptr)
        bankManager = manager;

    if (loadIndicator == nullptr)
        showLoadIndicator();
}

void Lyrn2_PluginHeaderComponent::bankLoadsFinished (Lyrn2_BankManager* manager)
{
    // While another load is still pending the spinner stays.
    if (manager != nullptr && manager->getNumPendingJobs() > 0)
        return;

    if (loadIndicator != nullptr)
    {
        removeChildComponent (loadIndicator.get());
        loadIndicator.reset();
    }
}
