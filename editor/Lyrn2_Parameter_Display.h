#pragma once

#include "core/Timer.h"
#include "gui_lib/Parameter_Display.h"
#include "library/KvJuce_UniversalPatchManager.h"

class Lyrn2AudioProcessor;

/** The header's read-out for this instrument. At rest it shows the current
    patch's name ("Welcome to Lyrn IV" while there is none); a parameter
    change or a touched control shows "<name>: " and the value with its unit
    for the hold time, (stored "ParameterDisplayTimerLength" index + 2) s; a
    quick save shows "Patch Quick Saved" for 4 s.

    While a patch is applied nothing is shown: from the patch manager's
    patchAboutToLoad (the landed manager sets the parameters before the new
    "metadata" child arrives) and from that child's arrival, the busy flag
    holds until a 10 ms timer finds no undo or redo running (undoing a patch
    selection reloads the previous patch).

    A typed value goes to the shown parameter through its own text
    conversion; text that holds no finite number is refused and the real
    value shown again, as it is after a locked effect refused the value.

    Layer controls carry the layer A parameter's ID as their name; in edit
    mode 1 they show and edit layer B, and so does the read-out for them.

    Thread contract: the base's (parameterChanged from any thread, all else on
    the message thread). */
class Lyrn2_Parameter_Display : public corvane::gui::Parameter_Display,
                                public KvJuce_UniversalPatchManager::Listener,
                                public juce::ValueTree::Listener
{
public:
    explicit Lyrn2_Parameter_Display (juce::AudioProcessorValueTreeState& parameters);
    ~Lyrn2_Parameter_Display() override;

    void attachListeners() override;
    void detachListeners() override;
    void showIdleText() override;

    void showSliderValue (juce::Slider& slider) override;

    void timerCallback() override;

    void patchAboutToLoad() override;
    void patchLoaded() override;
    void patchSaved() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;

    int getHoldTime() const noexcept { return holdTime; }

    /** (index + 2) x 1000 ms, the index clamped to the five choices 0..4. */
    static int holdTimeForChoice (const juce::var& storedIndex);

    /** The ID a click on a control named controlID shows: the layer B twin of
        a layer A ID in edit mode 1, else the name itself. */
    static juce::String parameterIDForControl (const juce::String& controlID, int editMode);

    /** Whether typed text may set a parameter: with the letters (units) taken
        out it is a number, and the number it starts with is finite. */
    static bool isAcceptableTypedValue (const juce::String& text);

    static constexpr int quickSavedMs = 4000;
    static constexpr int patchSettleMs = 10;

protected:
    void handleAsyncUpdate() override;

private:
    void applyTypedValue();
    void suppressWhilePatchApplies();
    void listenToCurrentPatch();

    Lyrn2AudioProcessor& processor;
    juce::ValueTree perInstanceSettings;
    std::shared_ptr<juce::ValueTree> userSettings;
    KvJuce_UniversalPatchManager& patchManager;
    juce::UndoManager* undoManager;
    corvane::Timer patchSettleTimer;
    juce::ValueTree listenedPatch;
    juce::StringArray listenedParameterIDs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_Parameter_Display)
};
