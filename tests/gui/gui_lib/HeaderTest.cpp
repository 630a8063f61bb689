// The header bar: how Browse and Save drive the patch browser through
// "isBrowserVisible", the favourite button, stepping, the bar's layout.

#include "editor/Lyrn2_Parameter_Display.h"
#include "gui_lib/PluginHeaderComponent.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/library/PatchFixture.h"

// Records what the header asks of the browser. (Outside an anonymous
// namespace: gtest's tests derive from the fixture holding it.)
struct HeaderProbeBrowser : juce::Component
{
    // Each call the header makes is appended to calls as a short phrase, so a test checks the
    // whole sequence as one joined string. Only the save-panel pair also changes state: it sets
    // saveMenu, which isSaveMenuVisible reports back to the header.
    bool isSaveMenuVisible() const { return saveMenu; }
    void showSaveMenu()            { saveMenu = true; calls.add ("show save panel"); }
    void hideSaveMenu()            { saveMenu = false; calls.add ("hide save panel"); }
    void doQuickSave()             { calls.add ("quick save"); }
    void selectPreviousPatch()     { calls.add ("previous"); }
    void selectNextPatch()         { calls.add ("next"); }
    void loadInitPatch()           { calls.add ("init"); }
    // fontScale starts at 0, so reading 1.0 after the fixture is built shows the header called
    // this.
    void setFontScale (float s)    { fontScale = s; }
    void rebuildPatchList()        { calls.add ("rebuild patch list"); }

    // Records the entry's name with the flag, so a test can tell which patch the header marked.
    void setPatchFavState (bool favourite, juce::ValueTree& entry)
    {
        calls.add (juce::String ("favourite ") + (favourite ? "on " : "off ") + entry["name"].toString());
    }

    // The probe owns these two buttons, so a test can click them and watch the header react
    // through the isBrowserVisible setting.
    juce::Button& getInitPatchButton() { return initButton; }
    juce::Button& getCloseButton()     { return closeButton; }

    bool saveMenu = false;
    float fontScale = 0.0f;
    juce::StringArray calls;
    juce::TextButton initButton, closeButton;
};

using ProbeHeader = corvane::gui::PluginHeaderComponent<Lyrn2_Parameter_Display, HeaderProbeBrowser>;

// Members are built in declaration order: processor, then browser, then header. The header takes
// the processor's value tree state, so it must stay declared after processor. The constructor
// wires the settings tree, the browser and the patch manager, then sizes the bar to 2600 by 83,
// the layout that LaysTheBarOutAroundTheReadOut checks.
struct Header : lyrntest::PatchFixture
{
    Header()
    {
        header.setSettingsTree (settings());
        header.setPatchBrowser (browser);
        header.setPatchManager (processor->getPatchManager());
        header.setSize (2600, 83);
    }

    juce::ValueTree& settings() { return processor->getPerInstanceSettings(); }
    // A missing property reads as false, so a fresh per-instance tree counts as a closed browser.
    bool browserWanted() { return (bool) settings()["isBrowserVisible"]; }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
    HeaderProbeBrowser browser;
    ProbeHeader header { processor->getValueTreeState() };
};

TEST_F (Header, BrowseAndSaveOpenCloseAndSwitchTheBrowser)
{
    enum Start { closed, browsing, savePanel };
    enum Click { browse, save, ctrlSave };
    struct Row
    {
        Start start;
        Click click;
        // open is expected in both the isBrowserVisible flag and the probe's visibility. browseLit
        // and saveLit are the two buttons' toggle states. call is the only call the click should
        // record.
        bool open, saveMenu, browseLit, saveLit;
        const char* call;
    };

    // Example row six: with the save panel showing, a plain Save click closes the browser.
    // saveMenu stays true because the header asks to show the panel again, and neither button
    // stays lit.
    const Row rows[] = {
        { closed,    browse,   true,  false, true,  false, "hide save panel" },
        { browsing,  browse,   false, false, false, false, "hide save panel" },
        { savePanel, browse,   true,  false, true,  false, "hide save panel" }, // back to the list, still open
        { closed,    save,     true,  true,  false, true,  "show save panel" }, // opens on the save panel
        { browsing,  save,     true,  true,  false, true,  "show save panel" },
        { savePanel, save,     false, true,  false, false, "show save panel" }, // closes the browser
        { closed,    ctrlSave, false, false, false, false, "quick save" },      // and nothing else
        { browsing,  ctrlSave, true,  false, true,  false, "quick save" },
        { savePanel, ctrlSave, true,  true,  false, true,  "quick save" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("start " + juce::String ((int) row.start) + ", click " + juce::String ((int) row.click));
        // The start state is set directly, and the toggles use dontSendNotification, so the header
        // sees no click before the one under test.
        browser.saveMenu = row.start == savePanel;
        settings().setProperty ("isBrowserVisible", row.start != closed, nullptr);
        header.getSaveButton().setToggleState (row.start == savePanel, juce::dontSendNotification);
        header.getBrowseButton().setToggleState (row.start == browsing, juce::dontSendNotification);
        browser.calls.clear();

        // Browse goes through the button itself. Save goes through saveClicked, whose argument
        // tells a plain click from a ctrl click.
        if (row.click == browse)
            header.getBrowseButton().triggerClick();
        else
            header.saveClicked (row.click == ctrlSave);

        // The click's effects can arrive through the message loop, so the test pumps until the
        // probe records a call before checking anything.
        lyrntest::pumpUntil ([&] { return ! browser.calls.isEmpty(); });
        EXPECT_EQ (browser.calls.joinIntoString (", "), row.call);
        EXPECT_EQ (browserWanted(), row.open);
        EXPECT_EQ (browser.isVisible(), row.open);
        EXPECT_EQ (browser.saveMenu, row.saveMenu);
        EXPECT_EQ (header.getBrowseButton().getToggleState(), row.browseLit);
        EXPECT_EQ (header.getSaveButton().getToggleState(), row.saveLit);
    }
}

TEST_F (Header, TheBrowsersButtonsAndTheStepButtonsReachTheBrowser)
{
    EXPECT_EQ (browser.fontScale, 1.0f); // the per-instance tree holds no choice
    EXPECT_EQ (header.getPreviousButton().getName(), "PrevPatch");
    EXPECT_EQ (header.getNextButton().getName(), "NextPatch");

    // These two clicks are not awaited here. Their calls are checked at the end, after the later
    // pumps have let them through.
    header.getPreviousButton().triggerClick();
    header.getNextButton().triggerClick();
    // The browser is opened first, so the init button's effect shows as the flag going back to
    // false.
    settings().setProperty ("isBrowserVisible", true, nullptr);
    browser.getInitPatchButton().triggerClick();
    lyrntest::pumpUntil ([&] { return ! browserWanted(); });
    EXPECT_FALSE (browserWanted());

    settings().setProperty ("isBrowserVisible", true, nullptr);
    browser.getCloseButton().triggerClick();
    lyrntest::pumpUntil ([&] { return ! browserWanted(); });
    EXPECT_FALSE (browserWanted());
    EXPECT_FALSE (browser.isVisible());
    // The close button adds no call of its own: it only clears the flag and hides the probe.
    EXPECT_EQ (browser.calls.joinIntoString (", "), "previous, next, init");
}

TEST_F (Header, TheFavouriteButtonFollowsAndWritesTheCurrentPatch)
{
    auto& heart = header.getFavouriteButton();
    auto& manager = processor->getPatchManager();
    // The selected patch's metadata has no favourite property, so the heart starts off.
    manager.selectPatchByName ("Vellum Air Choir");
    EXPECT_FALSE (heart.getToggleState());

    // No click here: the heart follows a change in the current metadata tree, including the string
    // "1" form.
    manager.getCurrentMetadata().setProperty ("favourite", "1", nullptr); // as a file holds it
    EXPECT_TRUE (heart.getToggleState());

    // A click flips both the button and the stored flag, then tells the browser in order: first
    // the entry's new state, then a list rebuild.
    heart.triggerClick();
    lyrntest::pumpUntil ([&] { return ! browser.calls.isEmpty(); });
    EXPECT_FALSE (heart.getToggleState());
    EXPECT_FALSE ((bool) manager.getCurrentMetadata()["favourite"]);
    EXPECT_EQ (browser.calls.joinIntoString (", "), "favourite off Vellum Air Choir, rebuild patch list");

    // A patch the library does not list (its file gone): the flag, and nothing more.
    browser.calls.clear();
    // Renaming the current metadata leaves the library with no entry of that name.
    manager.getCurrentMetadata().setProperty ("name", "Not In The Library", nullptr);
    heart.triggerClick();
    // No call is expected, so there is nothing to wait for; a plain pump lets any late call show
    // up before the check.
    lyrntest::pumpMessages();
    EXPECT_TRUE ((bool) manager.getCurrentMetadata()["favourite"]);
    EXPECT_TRUE (browser.calls.isEmpty());

    // A new patch brings its own flag.
    manager.selectPatchByName ("Init");
    EXPECT_FALSE (heart.getToggleState());
}

TEST_F (Header, LaysTheBarOutAroundTheReadOut)
{
    using R = juce::Rectangle<int>;
    // At 2600 wide the readout spans x 976 to 1626. Previous starts right at its right edge, Next
    // 40 further on (30 wide plus a 10 gap), and Save at 1730. The favourite button ends at 964,
    // 12 short of the readout.
    EXPECT_EQ (header.getParameterDisplay().getBounds(), R (976, 17, 650, 50));
    EXPECT_EQ (header.getLogo().getBounds(), R (24, 17, 180, 49));
    EXPECT_EQ (header.getFavouriteButton().getBounds(), R (922, 12, 42, 59));
    EXPECT_EQ (header.getBrowseButton().getBounds(), R (846, 19, 42, 45));
    EXPECT_EQ (header.getPreviousButton().getBounds(), R (1626, 12, 30, 59));
    EXPECT_EQ (header.getNextButton().getBounds(), R (1666, 12, 30, 59));
    EXPECT_EQ (header.getSaveButton().getBounds(), R (1730, 12, 42, 59));
    EXPECT_EQ (header.getSettingsButton().getBounds(), R (2534, 12, 42, 59));

    // Narrow, tiny and zero sizes must still leave every child with no negative width or height.
    for (auto size : { juce::Point<int> (300, 83), juce::Point<int> (40, 10), juce::Point<int> (0, 0) })
    {
        SCOPED_TRACE (size.toString());
        header.setSize (size.x, size.y);

        for (auto* child : header.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
    }

    lyrntest::expectNoMissingAssets();
}
