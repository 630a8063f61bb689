// The instrument's header: a click on the resting patch name opens or closes
// the browser, the heart reorders the patch list, and a spinner shows while
// sample banks load.

#include "editor/Lyrn2_PluginHeaderComponent.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/MessagePump.h"

// Holds the bank manager's pool thread, as a long load would.
struct BankManagerTestAccess
{
    static juce::ThreadPool& pool (Lyrn2_BankManager& m) { return *m.pool; }

    /** Its timer still waits for the jobs to end before it posts their finish. */
    static bool watchesLoads (Lyrn2_BankManager& m) { return static_cast<juce::Timer&> (m).isTimerRunning(); }
};

struct InstrumentHeader : lyrntest::PatchFixture
{
    InstrumentHeader()
    {
        header.setSettingsTree (settings());
        header.setPatchBrowser (browser);
        header.setPatchManager (processor->getPatchManager());
        header.setBankManager (banks());
        header.setSize (2600, 83);
    }

    juce::ValueTree& settings() { return processor->getPerInstanceSettings(); }
    Lyrn2_BankManager& banks()  { return processor->getBankManager(); }
    bool browserWanted()        { return (bool) settings()["isBrowserVisible"]; }

    /** A press at one point of the header and a release at another. */
    void click (juce::Point<int> down, juce::Point<int> up)
    {
        header.mouseUp (lyrntest::mouseEvent (header, up.toFloat(), {}, down.toFloat()));
    }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
    Lyrn2_PatchBrowser browser { processor->getPatchManager(), std::make_unique<UPB_StyleSheet>() };
    Lyrn2_PluginHeaderComponent header { processor->getValueTreeState() };
};

TEST_F (InstrumentHeader, AClickOnTheRestingNameTogglesTheBrowserAndOnAValueDoesNothing)
{
    auto& readOut = header.getParameterDisplay();
    const auto centre = readOut.getBounds().getCentre();
    const auto outside = header.getLogo().getBounds().getCentre();

    click (centre, centre);
    EXPECT_TRUE (browserWanted());
    click (centre, centre);
    EXPECT_FALSE (browserWanted());

    // Pressed or released off the read-out: nothing.
    click (outside, centre);
    click (centre, outside);
    EXPECT_FALSE (browserWanted());

    // A touched control: the read-out holds its value, and a click leaves the browser alone.
    juce::Slider knob;
    knob.setName ("MasterGain");
    header.addAndMakeVisible (knob);
    header.mouseDown (lyrntest::mouseEvent (knob, {}));
    ASSERT_NE (readOut.getShownParameter(), nullptr);
    EXPECT_EQ (readOut.getShownParameter()->getParameterID(), "MasterGain");
    click (centre, centre);
    EXPECT_FALSE (browserWanted());

    // Nor while the value is being typed.
    readOut.getValueLabel().showEditor();
    readOut.stopTimer();
    click (centre, centre);
    EXPECT_FALSE (browserWanted());
    readOut.getValueLabel().hideEditor (true);
}

// With favourites first, the heart moves the current patch to the favourites
// at once, and back among the others.
TEST_F (InstrumentHeader, TheHeartReordersAFavouritesFirstPatchList)
{
    auto& manager = processor->getPatchManager();
    auto& view = browser.getLibraryView();
    view.setSortType (3);
    const auto names = view.getPatchNames();
    ASSERT_GE (names.size(), 3);
    const auto name = names[names.size() - 1];
    manager.selectPatchByName (name);
    ASSERT_EQ (manager.getCurrentPatchName(), name);
    ASSERT_FALSE (header.getFavouriteButton().getToggleState());

    header.getFavouriteButton().triggerClick();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return view.getPatchNames()[0] == name; }));
    EXPECT_EQ (view.getPatchNames().size(), names.size());

    header.getFavouriteButton().triggerClick();
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return view.getPatchNames()[0] != name; }));
    EXPECT_EQ (view.getPatchNames().size(), names.size());
}

TEST_F (InstrumentHeader, TheSpinnerShowsWhileBanksLoadAndGoesWithTheLastJob)
{
    // The start patch's loads end and post their finish, which arrives.
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return banks().getNumPendingJobs() == 0 && ! BankManagerTestAccess::watchesLoads (banks()); }));
    lyrntest::pumpMessages();
    header.bankLoadsFinished (&banks());
    EXPECT_EQ (header.getLoadIndicator(), nullptr);

    juce::WaitableEvent started, release;
    BankManagerTestAccess::pool (banks()).addJob ([&]
    {
        started.signal();
        release.wait (lyrntest::deadlineMs);
    });
    ASSERT_TRUE (started.wait (lyrntest::deadlineMs));

    ASSERT_TRUE (banks().selectBank ("Library", "Library/Strata/Bass", 0));
    auto* spinner = header.getLoadIndicator();
    ASSERT_NE (spinner, nullptr);
    EXPECT_TRUE (spinner->isVisible());
    EXPECT_EQ (spinner->getParentComponent(), &header);
    EXPECT_EQ (spinner->getBounds(), juce::Rectangle<int> (header.getSaveButton().getRight() + 22, 21, 42, 42));

    // Another start keeps the one spinner; a finish with jobs left keeps it too.
    header.bankLoadStarted (&banks());
    EXPECT_EQ (header.getLoadIndicator(), spinner);
    header.bankLoadsFinished (&banks());
    EXPECT_EQ (header.getLoadIndicator(), spinner);

    release.signal();
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return header.getLoadIndicator() == nullptr; }));
    EXPECT_EQ (banks().getNumPendingJobs(), 0);
    EXPECT_EQ (header.getNumChildComponents(), 8); // logo, settings, read-out, browse, save, heart, up, down
}

TEST_F (InstrumentHeader, LooksAsDrawn)
{
    corvane::gui::HeaderComponent_LookAndFeel typefaces; // JUCE asks the default look for typefaces
    juce::LookAndFeel::setDefaultLookAndFeel (&typefaces);
    juce::Typeface::clearTypefaceCache();

    processor->getPatchManager().selectPatchByName ("Vellum Air Choir");
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return header.getLoadIndicator() == nullptr; })); // its banks load
    header.setSize (1300, 83);
    header.getFavouriteButton().setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (lyrntest::ReferenceImages::committed().matches (lyrntest::ReferenceImages::snapshot (header), "header"));
    lyrntest::expectNoMissingAssets();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
