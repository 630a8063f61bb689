#pragma once

#include "browser/gui/Lyrn2_PatchBrowser.h"
#include "editor/Lyrn2_Parameter_Display.h"
#include "gui_lib/PluginHeaderComponent.h"
#include "library/Lyrn2_BankManager.h"

#include <memory>

/** The instrument's header: the shared header bar with a spinner to the right
    of Save while sample banks load, and a click on the resting patch name
    opening or closing the browser.

    The spinner shows from bankLoadStarted, and on every layout while the
    bank manager has jobs, until bankLoadsFinished finds none left. Message
    thread (the bank manager sends both notifications there). */
class Lyrn2_PluginHeaderComponent : public corvane::gui::PluginHeaderComponent<Lyrn2_Parameter_Display, Lyrn2_PatchBrowser>,
                                    public Lyrn2_BankManager::Listener
{
public:
    explicit Lyrn2_PluginHeaderComponent (juce::AudioProcessorValueTreeState& parameters);
    ~Lyrn2_PluginHeaderComponent() override;

    /** Follows the manager's loads from now on; the header stops listening
        when it goes. */
    void setBankManager (Lyrn2_BankManager& manager);

    void resized() override;

    /** A click that starts and ends on the read-out while it rests on the
        patch name (not held on a value, not being edited) runs Browse. */
    void mouseUp (const juce::MouseEvent& e) override;

    void bankLoadStarted (Lyrn2_BankManager* manager) override;
    void bankLoadsFinished (Lyrn2_BankManager* manager) override;

    /** The spinner while banks load; null otherwise. */
    juce::ProgressBar* getLoadIndicator() noexcept { return loadIndicator.get(); }

    /** Where the spinner sits: 22 right of Save, a square of half the bar's height. */
    juce::Rectangle<int> getLoadIndicatorArea() const;

private:
    void showLoadIndicator();

    Lyrn2_BankManager* bankManager = nullptr;
    double progress = -1.0; // indeterminate: a square bar spins
    std::unique_ptr<juce::ProgressBar> loadIndicator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_PluginHeaderComponent)
};
