// The header's parameter read-out: what it shows, for how long, from which
// threads, and what typing into it does.

#include "core/AudioThread.h"
#include "core/NumberText.h"
#include "core/UpdatePoller.h"
#include "editor/Lyrn2_Parameter_Display.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealtimeCheck.h"

#include <thread>

// Counts the label updates the read-out makes. (Outside an anonymous
// namespace: the fixtures hold it, and gtest's tests derive from those.)
struct CountingReadOut : Lyrn2_Parameter_Display
{
    using Lyrn2_Parameter_Display::Lyrn2_Parameter_Display;

    // Counts each label update before handing it on to the read-out, so a test can tell one
    // coalesced update from several.
    void handleAsyncUpdate() override
    {
        // Runs on the message thread, so a plain int is enough here even when the changes behind
        // the update came from other threads.
        ++updates;
        Lyrn2_Parameter_Display::handleAsyncUpdate();
    }

    // Tests set this back to zero just before the step they measure, so that earlier clicks or the
    // patch name's arrival do not count.
    int updates = 0;
};

struct ParameterReadOut : lyrntest::PatchFixture
{
    // Each test starts with the read-out at 650 by 50; the layout test resizes it to check the
    // split.
    ParameterReadOut() { readOut.setSize (650, 50); }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *parameters().getParameter (id); }
    juce::AudioProcessorValueTreeState& parameters() { return processor->getValueTreeState(); }
    // Gives the value in the parameter's own units, so typed numbers such as 25 or -3 can be
    // compared directly.
    float plain (const juce::String& id) { return plainValue (*processor, id); }
    juce::String valueText (const juce::String& id)
    {
        auto& p = parameter (id);
        // The parameter's own text for its current value, at most 5 characters; the read-out's
        // label is expected to match it exactly, so both must use the same conversion.
        return p.getText (p.getValue(), 5);
    }

    void click (const juce::String& controlName, double value)
    {
        // A throwaway slider stands in for a touched control: the read-out only sees its name and
        // value.
        juce::Slider slider;
        slider.setName (controlName);
        // The wide range keeps setValue from clamping the test's numbers, so -3.0 reaches the
        // read-out as -3.0.
        slider.setRange (-100000.0, 100000.0);
        // dontSendNotification keeps slider listeners out of it, so only showSliderValue drives
        // the read-out.
        slider.setValue (value, juce::dontSendNotification);
        readOut.showSliderValue (slider);
    }

    void type (const juce::String& text)
    {
        auto& label = readOut.getValueLabel();
        label.showEditor();
        // An ASSERT inside a helper only leaves the helper, so the test goes on after a failure
        // here.
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (text, false);
        // Passing false keeps the typed text, committing it as if the user pressed return.
        label.hideEditor (false);
    }

    // At rest means the value label is hidden and no parameter is shown, leaving only the resting
    // name.
    bool atRest() { return ! readOut.getValueLabel().isVisible() && readOut.getShownParameter() == nullptr; }

    // Pumps messages until the read-out reports it is no longer busy, failing the test if that
    // never happens.
    void settle() { ASSERT_TRUE (lyrntest::pumpUntil ([this] { return ! readOut.isBusy(); })); }

    /** What is posted, then two ticks of the shared poll: whatever changes
        were stored by now have shown, however slowly a loaded machine would
        have brought the ticks. */
    void sweep()
    {
        lyrntest::pumpMessages();
        poller->runPending();
        poller->runPending();
    }

    /** JUCE's timer has copied the parameters' values into the tree, which
        records them for undo. It backs off to 500 ms while nothing changes. */
    bool treeHoldsTheValues()
    {
        // Any PARAM child that lacks a value, or whose value differs from the parameter's atomic,
        // means the copy has not happened yet; children whose ID has no raw value are skipped.
        for (const auto& child : parameters().state)
            if (child.hasType ("PARAM"))
                if (auto* value = parameters().getRawParameterValue (child["id"].toString());
                    value != nullptr && (! child.hasProperty ("value") || (float) child["value"] != value->load()))
                    return false;

        return true;
    }

    // A SharedResourcePointer refers to one object shared by every such pointer, so runPending
    // ticks the same shared poll that sweep's comment relies on.
    const juce::SharedResourcePointer<corvane::UpdatePoller> poller;

    // Declared before readOut, so the processor is built first and destroyed last; the read-out
    // holds a reference to its value tree state.
    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
    CountingReadOut readOut { processor->getValueTreeState() };
};

TEST_F (ParameterReadOut, ShowsNameAndValueOfATouchedControlThenRestsOnThePatchName)
{
    // Before any touch, the name label shows the current patch name.
    EXPECT_EQ (readOut.getNameLabel().getText(), "Z Evizev Ivevid");
    EXPECT_TRUE (atRest());

    // The parameter is set to -3 first, so the value the label reads back matches the clicked
    // value.
    parameter ("LayerATune").setValueNotifyingHost (parameter ("LayerATune").convertTo0to1 (-3.0f));
    readOut.updates = 0;
    click ("LayerATune", -3.0);
    // One click gives exactly one update, made synchronously.
    EXPECT_EQ (readOut.updates, 1);
    EXPECT_EQ (readOut.getNameLabel().getText(), "Layer A Tune: ");
    EXPECT_TRUE (readOut.getValueLabel().isVisible());
    EXPECT_EQ (readOut.getValueLabel().getText(), valueText ("LayerATune"));
    // With 5 characters, -3 reads as "-3.00".
    EXPECT_EQ (readOut.getValueLabel().getText(), "-3.00");
    EXPECT_TRUE (readOut.isTimerRunning());

    // Calling the callback directly ends the hold without waiting for the timer.
    readOut.timerCallback(); // the hold runs out
    EXPECT_TRUE (atRest());
    EXPECT_FALSE (readOut.isTimerRunning());
    EXPECT_EQ (readOut.getNameLabel().getText(), "Z Evizev Ivevid");
    EXPECT_EQ (readOut.getNameLabel().getJustificationType(), juce::Justification (juce::Justification::centredLeft));

    // Controls named after no parameter, and IDs the tree does not hold.
    click ("NoSuchParameter", 1.0);
    // The same unknown ID is reported from the message thread and from another thread.
    readOut.parameterChanged ("NoSuchParameter", 1.0f);
    std::thread ([this] { readOut.parameterChanged ("NoSuchParameter", 1.0f); }).join();
    sweep();
    // The count is still the click's single update, so unknown IDs post and show nothing.
    EXPECT_EQ (readOut.updates, 1);
    EXPECT_TRUE (atRest());
}

TEST_F (ParameterReadOut, ChangesOffTheMessageThreadGiveOneUpdateAndNeitherLockNorAllocate)
{
    // Host automation: ten changes in one turn of the message loop.
    std::size_t allocations = 0, locks = 0;
    // The ID string is built here so that constructing it does not count as an allocation on the
    // marked thread.
    const juce::String id ("MasterGain");
    std::thread ([&]
    {
        // Marks the thread as the audio thread for the length of the scope.
        corvane::AudioThread::ScopedMark audioThread;
        // Counts the allocations and locks made while it lives; both must stay zero.
        lyrntest::RealtimeCheck check;

        for (int i = 1; i <= 10; ++i)
            readOut.parameterChanged (id, 0.05f * (float) i);

        allocations = check.allocations();
        locks = check.locks();
    }).join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    // No update before pumping shows that the change was posted rather than drawn on the calling
    // thread.
    EXPECT_EQ (readOut.updates, 0);
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return readOut.updates > 0; }));
    sweep();
    // After the pump and the sweep there is still only one update, so the ten changes were merged
    // into one.
    EXPECT_EQ (readOut.updates, 1);
    // The name label uses the parameter's display name, not its ID.
    EXPECT_EQ (readOut.getNameLabel().getText(), "Master Volume: ");
    EXPECT_EQ (readOut.getValueLabel().getText(), parameter ("MasterGain").getText (parameter ("MasterGain").convertTo0to1 (0.5f), 5));

    // The same through the parameters themselves, from a host thread.
    readOut.updates = 0;
    // This thread is not marked as the audio thread; the values passed here are normalised.
    std::thread ([this]
    {
        for (int i = 1; i <= 10; ++i)
            parameter ("ReverbMix").setValueNotifyingHost (0.05f * (float) i);
    }).join();
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return readOut.updates > 0; }));
    sweep();
    EXPECT_EQ (readOut.updates, 1);
    EXPECT_EQ (readOut.getValueLabel().getText(), valueText ("ReverbMix"));

    // Automation of every parameter in one block: one update, the last parameter's.
    juce::StringArray ids;

    for (auto* p : processor->getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            ids.add (withID->getParameterID());

    // Pins the parameter count, so that a parameter added or removed shows up here first.
    ASSERT_EQ (ids.size(), 117);
    readOut.updates = 0;
    std::thread ([&]
    {
        corvane::AudioThread::ScopedMark audioThread;
        lyrntest::RealtimeCheck check;

        for (const auto& each : ids)
            readOut.parameterChanged (each, parameter (each).getNormalisableRange().start);

        allocations = check.allocations();
        locks = check.locks();
    }).join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return readOut.updates > 0; }));
    sweep();
    EXPECT_EQ (readOut.updates, 1);
    // The merged update shows the last parameter that was reported.
    EXPECT_EQ (readOut.getShownParameter(), &parameter (ids[ids.size() - 1]));
}

TEST_F (ParameterReadOut, HoldsForTheStoredChoicePlusTwoSecondsAndFourAfterAnEdit)
{
    struct Row { juce::var stored; int holdMs; };
    // The hold is (stored + 2) seconds for 0 to 4. Values outside that range are clamped: -3 acts
    // as 0 (2000 ms) and 99 as 4 (6000 ms). A stored value that is not a number gives 2000 ms, the
    // same as 0.
    const Row rows[] = { { 0, 2000 }, { 2, 4000 }, { 4, 6000 },
                         { -3, 2000 }, { 99, 6000 }, { "damaged", 2000 } }; // a damaged props file

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.stored.toString());
        processor->getUserSettings()->setProperty ("ParameterDisplayTimerLength", row.stored, nullptr);
        click ("MasterGain", 0.5);
        // The interval is checked after each click, so each row tests the setting as it is read at
        // that moment.
        EXPECT_EQ (readOut.getTimerInterval(), row.holdMs);
    }

    // Editing holds the value; closing the editor holds it 4 s whatever the choice.
    processor->getUserSettings()->setProperty ("ParameterDisplayTimerLength", 0, nullptr);
    click ("MasterTune", 0.0);
    readOut.getValueLabel().showEditor();
    // While the editor is open the hold timer is stopped, so the value stays up.
    EXPECT_FALSE (readOut.isTimerRunning());
    readOut.getValueLabel().getCurrentTextEditor()->setText ("25", false);
    readOut.getValueLabel().hideEditor (false);
    EXPECT_TRUE (readOut.isTimerRunning());
    // Closing the editor restarts the hold at 4000 ms, even though the stored choice 0 would give
    // 2000 ms.
    EXPECT_EQ (readOut.getTimerInterval(), 4000);
    EXPECT_EQ (plain ("MasterTune"), 25.0f);
}

TEST_F (ParameterReadOut, SplitsItsWidthSevenToThreeWithAFontHalfItsHeight)
{
    readOut.setSize (300, 40);
    // For a width of 300, the name label takes 70 percent (210 pixels) and the value label the
    // remaining 90, both at full height.
    EXPECT_EQ (readOut.getNameLabel().getBounds(), juce::Rectangle<int> (0, 0, 210, 40));
    EXPECT_EQ (readOut.getValueLabel().getBounds(), juce::Rectangle<int> (210, 0, 90, 40));
    // The font is half of the 40-pixel height.
    EXPECT_EQ (readOut.getNameLabel().getFont().getHeight(), 20.0f);
    EXPECT_EQ (readOut.getValueLabel().getFont().getHeight(), 20.0f);
}

TEST_F (ParameterReadOut, AQuickSaveShowsForFourSecondsThenThePatchName)
{
    juce::ValueTree input ("input", { { "name", "Mine" }, { "collection", "User" } });
    ASSERT_TRUE (processor->getPatchManager().savePatch (input, userFolder().getFullPathName()));
    // Waits for the read-out to take in the newly saved patch.
    settle();
    EXPECT_EQ (readOut.getNameLabel().getText(), "Mine");

    // Saving over the current patch's file is the quick save.
    ASSERT_TRUE (processor->getPatchManager().savePatch (input, userFolder().getFullPathName()));
    // Saving the same input again overwrites the current patch's file, which counts as a quick
    // save.
    EXPECT_EQ (readOut.getNameLabel().getText(), "Patch Quick Saved");
    settle(); // the patch's arrival does not cut it short
    sweep();
    EXPECT_EQ (readOut.getNameLabel().getText(), "Patch Quick Saved");
    // The quick-save notice holds for the class's own constant, not for the user's chosen length.
    EXPECT_EQ (readOut.getTimerInterval(), Lyrn2_Parameter_Display::quickSavedMs);

    readOut.timerCallback();
    EXPECT_EQ (readOut.getNameLabel().getText(), "Mine");
}

TEST_F (ParameterReadOut, PatchLoadsAndTheirUndoShowNoParameterValues)
{
    auto& manager = processor->getPatchManager();
    auto& undo = processor->getUndoManager();
    settle();
    // Clearing the history leaves the patch loads below as the only undo steps.
    undo.clearUndoHistory();
    readOut.updates = 0;

    manager.selectPatchByName ("Init");
    // Waits until the tree has recorded the load's values, so it becomes an undo step before the
    // next load.
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return treeHoldsTheValues(); }));
    settle();
    manager.selectPatchByName ("Vellum Air Choir");
    EXPECT_EQ (readOut.getNameLabel().getText(), "Vellum Air Choir");
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return treeHoldsTheValues(); }));
    settle();

    ASSERT_TRUE (undo.undo());
    settle();
    sweep();
    EXPECT_EQ (manager.getCurrentPatchName(), "Init");
    // Neither the loads nor the undo produced a single read-out update.
    EXPECT_EQ (readOut.updates, 0);
    EXPECT_EQ (readOut.getNameLabel().getText(), "Init");
    EXPECT_TRUE (atRest());

    // Afterwards changes show again.
    click ("MasterGain", 0.5);
    // After the loads, a click shows again, so the suppression has ended.
    EXPECT_EQ (readOut.updates, 1);
}

TEST_F (ParameterReadOut, ALockedEffectShowsNothingNewAndItsFieldReturnsToTheRealValue)
{
    // Clicking with the current value puts the real value text on the label before the lock is
    // set.
    click ("PhaserRate", plain ("PhaserRate"));
    const auto realText = readOut.getValueLabel().getText();
    const float realValue = plain ("PhaserRate");
    processor->getPerInstanceSettings().setProperty ("PhaserLock", true, nullptr);
    readOut.updates = 0;

    // Automation, a learned controller: the parameter refuses the value, JUCE reports it.
    parameter ("PhaserRate").setValueNotifyingHost (0.9f);
    readOut.parameterChanged ("PhaserRate", 0.9f);
    // The same report arrives both from this thread and from another thread.
    std::thread ([this] { readOut.parameterChanged ("PhaserRate", 0.9f); }).join();
    sweep();
    EXPECT_EQ (readOut.updates, 0);
    EXPECT_EQ (readOut.getValueLabel().getText(), realText);

    // A typed value: the parameter refuses it, and the host hears nothing of it.
    struct HostRecorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool) override { ++gestures; }
        int values = 0, gestures = 0;
    } host;
    // The recorder is attached only for the typed edit, so the refused automation above is not
    // counted.
    parameter ("PhaserRate").addListener (&host);
    type ("0.9");
    parameter ("PhaserRate").removeListener (&host);
    EXPECT_EQ (host.values, 0);
    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (plain ("PhaserRate"), realValue);
    EXPECT_EQ (readOut.getValueLabel().getText(), realText);
    EXPECT_EQ (readOut.getShownParameter(), &parameter ("PhaserRate"));
}

TEST_F (ParameterReadOut, TypedValuesGoThroughTheParametersOwnTextConversion)
{
    struct Row { const char* id; const char* typed; float expected; };
    // Used as a marker: rows that carry it expect the value from before the typing.
    const float unchanged = -1000.0f;
    // "1e999" overflows to infinity and is rejected like "inf". Text that does not parse at all is
    // rejected too. For the level, -6 dB becomes exp(-6 × ln10/20), about 0.501 as an amplitude.
    const Row rows[] = {
        { "LayerATune", "-3", -3.0f },
        { "LayerATune", " +5 st ", 5.0f },     // a unit after the number
        { "LayerATune", "abc", unchanged },
        { "LayerATune", "", unchanged },
        { "LayerATune", "1e999", unchanged },  // no finite number
        { "LayerATune", "-1e999 st", unchanged },
        { "LayerATune", "inf", unchanged },
        { "LayerATune", "1,5", unchanged },    // a comma is no decimal point here
        { "LayerALevel", "-6 dB", std::exp (-6.0f * 0.11512925f) }, // the level reads decibels
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " \"" + row.typed + "\"");
        // Resetting to the default keeps each row independent of the rows before it.
        parameter (row.id).setValueNotifyingHost (parameter (row.id).getDefaultValue());
        const float before = plain (row.id);
        click (row.id, before);

        type (row.typed);
        // The tolerance of 1e-4 allows for rounding in the decibel conversion.
        EXPECT_NEAR (plain (row.id), row.expected == unchanged ? before : row.expected, 1.0e-4f);
        // Whether the typed value was taken or not, the label ends up showing the parameter's own
        // text for its real value.
        EXPECT_EQ (readOut.getValueLabel().getText(), valueText (row.id));
        EXPECT_EQ (readOut.getShownParameter(), &parameter (row.id));
    }
}

TEST_F (ParameterReadOut, InEditModeOneALayerControlShowsAndEditsLayerB)
{
    struct Row { int editMode; const char* control; const char* shown; };
    // Only edit mode 1 redirects a Layer A control to Layer B; modes 0, 2 and 3 leave it alone,
    // and non-layer controls are never redirected.
    const Row rows[] = {
        { 0, "LayerATune", "LayerATune" },
        { 1, "LayerATune", "LayerBTune" },
        { 2, "LayerATune", "LayerATune" },
        { 3, "LayerATune", "LayerATune" },
        { 1, "LayerAEQHighCrossover", "LayerBEQHighCrossover" },
        { 1, "MasterTune", "MasterTune" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.editMode) + " " + row.control);
        processor->getPerInstanceSettings().setProperty ("EDIT_MODE", row.editMode, nullptr);
        // "other" is the parameter that must stay untouched. When nothing is redirected it is the
        // Layer B twin; when the control is redirected it is the Layer A control itself. For
        // MasterTune the replace finds nothing, so other equals shown and the check below is
        // skipped.
        const juce::String other = juce::String (row.shown) == row.control ? juce::String (row.control).replace ("LayerA", "LayerB")
                                                                          : juce::String (row.control);
        const float otherBefore = plain (other);

        click (row.control, plain (row.shown)); // the control shows the layer the mode edits
        ASSERT_NE (readOut.getShownParameter(), nullptr);
        EXPECT_EQ (readOut.getShownParameter()->paramID, row.shown);
        EXPECT_EQ (readOut.getValueLabel().getText(), valueText (row.shown)); // its own value

        // The value at 75 percent of the shown parameter's range, typed in as text.
        const auto typed = parameter (row.shown).convertFrom0to1 (0.75f);
        type (corvane::formatNumber (typed));
        // The comparison allows 0.01 rather than demanding an exact match, because the value makes
        // a round trip through text.
        EXPECT_NEAR (plain (row.shown), typed, 0.01f);

        if (other != row.shown)
        {
            EXPECT_EQ (plain (other), otherBefore);
        }
    }
}

TEST (ParameterReadOutWithoutPatch, WelcomesTheUser)
{
    Lyrn2AudioProcessor processor; // no factory patch in this data root
    Lyrn2_Parameter_Display readOut (processor.getValueTreeState());
    EXPECT_EQ (readOut.getNameLabel().getText(), "Welcome to Lyrn IV");
    // Without a patch the resting text is empty, so the end of the hold leaves the welcome in
    // place.
    EXPECT_EQ (readOut.getRestingText(), "");
    readOut.timerCallback();
    EXPECT_EQ (readOut.getNameLabel().getText(), "Welcome to Lyrn IV");
}
