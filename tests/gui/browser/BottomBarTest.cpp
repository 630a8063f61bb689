// The browser's bottom bar: its three button sets, the Save button that turns
// into Quick Save with Ctrl, the audition note and the Audition button.

#include "tests/gui/browser/PatchBrowserFixture.h"
#include "tests/gui/support/MouseEvents.h"

namespace
{
/** The texts of the visible children, left to right as constructed. */
juce::String visibleSet (KvJuce_UPB_BottomBar& bar)
{
    juce::StringArray shown;

    for (auto* child : bar.getChildren())
        if (child->isVisible())
            shown.add (dynamic_cast<juce::Button*> (child) != nullptr ? dynamic_cast<juce::Button*> (child)->getButtonText() : "slider");

    return shown.joinIntoString (",");
}
} // namespace

TEST (BottomBar, EachModeShowsItsSetAndCloseAlways)
{
    const struct
    {
        bool progChange;
        void (KvJuce_UPB_BottomBar::*mode)();
        const char* shown;
    } cases[] = {
        { true, &KvJuce_UPB_BottomBar::showBrowseButtons, "Prev,Next,Init Patch,Random,Audition,slider,Prog Change,Close" },
        { true, &KvJuce_UPB_BottomBar::showSaveButtons, "Prev,Next,Init Patch,Close,Save,Clear Boxes" },
        { true, &KvJuce_UPB_BottomBar::showDirectoryButtons, "Close" },
        { false, &KvJuce_UPB_BottomBar::showBrowseButtons, "Prev,Next,Init Patch,Random,Audition,slider,Close" },
        { false, &KvJuce_UPB_BottomBar::showSaveButtons, "Prev,Next,Init Patch,Close,Save,Clear Boxes" },
        { false, &KvJuce_UPB_BottomBar::showDirectoryButtons, "Close" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        KvJuce_UPB_BottomBar bar (c.progChange);
        (bar.*c.mode)();
        EXPECT_EQ (visibleSet (bar), c.shown);
        EXPECT_EQ (bar.progChangeButton.getParentComponent() == &bar, c.progChange);
    }
}

TEST (BottomBar, SaveReadsQuickSaveOnlyWhileMovedWithCtrl)
{
    KvJuce_UPB_BottomBar bar;
    bar.setSize (1000, 60);
    auto& save = bar.saveButton;
    const auto centre = save.getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier), none;

    save.mouseMove (lyrntest::mouseEvent (save, centre, ctrl));
    EXPECT_EQ (save.getButtonText(), "Quick Save");
    EXPECT_TRUE (save.isQuickSave);
    save.mouseMove (lyrntest::mouseEvent (save, centre, none));
    EXPECT_EQ (save.getButtonText(), "Save");
    EXPECT_FALSE (save.isQuickSave);
    save.mouseMove (lyrntest::mouseEvent (save, centre, ctrl));
    save.mouseExit (lyrntest::mouseEvent (save, centre, ctrl));
    EXPECT_EQ (save.getButtonText(), "Save");
    EXPECT_FALSE (save.isQuickSave);
}

TEST (BottomBar, TheNoteSliderNamesItsNotesAndCtrlClickOrDoubleClickGoBackToC3)
{
    MidiNoteSlider slider;
    slider.setSize (40, 30);

    for (const auto& [value, name] : { std::pair<double, const char*> { 36, "C1" }, { 60, "C3" }, { 107, "B6" }, { 108, "C7" },
                                       { 37, "C#1" }, { 200, "C7" }, { 0, "C1" } })
    {
        SCOPED_TRACE (name);
        slider.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), name);
    }

    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    slider.setValue (80);
    lyrntest::click (slider, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (slider.getValue(), 60.0);

    slider.setValue (80);
    slider.mouseDoubleClick (lyrntest::mouseEvent (slider, centre));
    EXPECT_EQ (slider.getValue(), 60.0);
}

/** Records what reaches the patch manager's audition keyboard. */
struct AuditionRecorder : corvane::MidiKeyboardState::Listener
{
    void handleNoteOn (corvane::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        played.add ("on " + juce::String (channel) + ":" + juce::String (note) + " v" + juce::String (velocity, 2));
    }

    void handleNoteOff (corvane::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        played.add ("off " + juce::String (channel) + ":" + juce::String (note) + " v" + juce::String (velocity, 2));
    }

    juce::StringArray played;
};

struct BottomBarInBrowser : lyrntest::PatchBrowserFixture
{
};

TEST_F (BottomBarInBrowser, AuditionPlaysTheSliderNoteOnChannelOneAtHalfVelocity)
{
    AuditionRecorder recorder;
    auto& keys = manager().getAuditionKeyboardState();
    keys.addListener (&recorder);

    bar().noteSlider.setValue (72, juce::sendNotificationSync);
    EXPECT_EQ (manager().auditionNote, 72);

    auto& audition = bar().auditionButton;
    audition.setState (juce::Button::buttonDown);
    EXPECT_TRUE (keys.isNoteOn (1, 72));
    audition.setState (juce::Button::buttonOver);
    audition.setState (juce::Button::buttonNormal);
    EXPECT_FALSE (keys.isNoteOn (1, 72));
    EXPECT_EQ (recorder.played.joinIntoString (","), "on 1:72 v0.50,off 1:72 v0.50");

    keys.removeListener (&recorder);
}

TEST_F (BottomBarInBrowser, AHeldAuditionNoteEndsWhenTheBrowserIsHiddenOrDestroyed)
{
    const struct
    {
        const char* what;
        std::function<void()> goes;
    } ways[] = {
        { "closed", [this] { bar().closeButton.triggerClick(); } },
        { "hidden", [this] { browser->setVisible (false); } },
        { "destroyed", [this] { browser.reset(); } },
    };

    auto& keys = manager().getAuditionKeyboardState();

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        openBrowser();
        AuditionRecorder recorder;
        keys.addListener (&recorder);

        bar().auditionButton.setState (juce::Button::buttonDown);
        ASSERT_TRUE (keys.isNoteOn (1, 60));
        way.goes();
        lyrntest::pumpMessages();
        EXPECT_FALSE (keys.isNoteOn (1, 60));
        EXPECT_EQ (recorder.played.joinIntoString (","), "on 1:60 v0.50,off 1:60 v0.50");

        // The button let go later (if it still exists) sends nothing more.
        if (browser != nullptr)
        {
            bar().auditionButton.setState (juce::Button::buttonNormal);
        }
        EXPECT_EQ (recorder.played.size(), 2);
        keys.removeListener (&recorder);
    }
}

struct BottomBarUnderVst3 : lyrntest::PatchBrowserFixture
{
    BottomBarUnderVst3() : PatchBrowserFixture (juce::AudioProcessor::wrapperType_VST3) {}
};

TEST_F (BottomBarUnderVst3, NeverShowsProgChange)
{
    EXPECT_FALSE (bar().hasProgramChangeButton());

    for (auto mode : { &KvJuce_UPB_BottomBar::showBrowseButtons, &KvJuce_UPB_BottomBar::showSaveButtons })
    {
        (bar().*mode)();
        EXPECT_FALSE (bar().progChangeButton.isVisible());
        EXPECT_FALSE (bar().progChangeButton.isShowing());
    }
}
