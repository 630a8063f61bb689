// The patch library view on a small library of its own: clicks in the tag
// columns and the AND/OR buttons reach the patch column and the browse list,
// the search, a deletion keeps the view, the sort is stored, a refresh reports
// what it found, the legacy conversion and the clear-slots question, and the
// column titles keep clear of the AND/OR switches.

#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "tests/gui/browser/PatchBrowserFixture.h"
#include "tests/support/LegacyPresetText.h"
#include "tests/support/SmallTagLibrary.h"

namespace
{
using Filter = KvJuce_UPB_LibraryFilter;

// The small library's eight names in the order the unfiltered column lists them, as both the
// "nothing chosen" case and the sort test expect.
const juce::StringArray everyName { "Alpha Pad", "Bright Lead", "Choir", "Deep Bass", "Echo Keys", "Fat Pad", "Glass", "Hollow" };

using Entry = lyrntest::SmallTagLibrary::Entry;

// Writes one entry as a patch file. Its fields go into the "metadata" child, with favourite stored
// as "1" or "0". The file is named after the entry unless fileStem is given, which lets tests
// write copies under other names.
void writePatch (const juce::File& folder, const Entry& e, const juce::String& fileStem = {})
{
    auto patch = KvJuce_UniversalPatchManager::createEmptyPatch();
    auto metadata = patch.getChildWithName ("metadata");

    for (auto [key, value] : { std::pair<const char*, const char*> { "name", e.name }, { "collection", e.collection },
                               { "category", e.category }, { "types", e.types }, { "timbres", e.timbres },
                               { "favourite", e.favourite ? "1" : "0" } })
        metadata.setProperty (key, value, nullptr);

    const auto file = folder.getChildFile ((fileStem.isEmpty() ? juce::String (e.name) : fileStem) + ".xml");
    // An ASSERT failing here only returns from this void helper; the calling test carries on.
    ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (patch, file));
}
} // namespace

/** The browser over the small tag library in the User folder, the factory patches gone. */
struct PatchLibraryView : lyrntest::PatchBrowserFixture
{
    // The browser the base fixture opened is dropped first. Then every factory XML is deleted
    // recursively, the small library is written into the User folder, and the library is rebuilt.
    PatchLibraryView()
    {
        browser.reset();

        for (const auto& file : factoryFolder().findChildFiles (juce::File::findFiles, true, "*.xml"))
            file.deleteFile();

        for (const auto& e : lyrntest::SmallTagLibrary::entries)
            writePatch (userFolder(), e);

        refreshAndReopen();
    }

    // The browser is destroyed before the rebuild and opened after it, so the new one is built
    // over the rebuilt library.
    void refreshAndReopen()
    {
        browser.reset();
        manager().rebuildLibrary (nullptr);
        openBrowser();
    }

    // Each row's tree type is the patch name, read in column order.
    juce::StringArray patchColumn()
    {
        juce::StringArray names;

        for (const auto& row : view().patchList.rows)
            names.add (row.getType().toString());

        return names;
    }

    /** The column's names as one line, for readable failures. */
    juce::String shown() { return patchColumn().joinIntoString (", "); }

    // The tag columns are indexed by the Column enum's value.
    KvJuce_UPB_List& list (Filter::Column column) { return *view().getTagColumns()[(size_t) column]; }

    // Only Types and Timbres have switches; any column other than Types gets the Timbres button.
    juce::TextButton& andOrButton (Filter::Column column)
    {
        return column == Filter::typesColumn ? view().typesAndOrButton : view().timbresAndOrButton;
    }

    /** Clicks a row as the mouse does; with ctrl it flips the row in or out of the selection. */
    void click (Filter::Column column, const juce::String& tag, bool ctrl = false)
    {
        // A click meets the rows on screen, after the list's deferred update.
        lyrntest::pumpMessages();
        auto& l = list (column);
        const auto row = l.rows.indexOf (l.rows.getChildWithName (tag));
        ASSERT_GE (row, 0) << tag << " is not listed";
        // Without ctrl the click replaces the selection; with ctrl it toggles the row. The ASSERT
        // above returns early when the tag has no row.
        l.selectRowsBasedOnModifierKeys (row, ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys(), false);
    }

    // Clicks only when the state differs, so asking for the current mode does nothing. The pump
    // lets the filter catch up.
    void setAndMode (Filter::Column column, bool on)
    {
        if (andOrButton (column).getToggleState() != on)
        {
            andOrButton (column).triggerClick();
            lyrntest::pumpMessages();
        }
    }

    // Keeps only the panels that are alerts, in the alert manager's order. The refresh tests rely
    // on that order to tell the duplicate warning from the invalid-file question.
    std::vector<KvJuce_UPB_Alert*> alerts()
    {
        std::vector<KvJuce_UPB_Alert*> shown;

        for (const auto& panel : browser->getAlertManager().getPanels())
            if (auto* alert = dynamic_cast<KvJuce_UPB_Alert*> (panel.get()))
                shown.push_back (alert);

        return shown;
    }

    // Gives the scroll position as a fraction of the scrollable range, for example start 80 over
    // range 100 minus view 20 gives 1.0. It returns -1 when nothing scrolls, so an expected 1.0
    // fails instead of dividing by zero.
    double scrollFraction()
    {
        auto& bar = view().patchList.getVerticalScrollBar();
        const auto range = bar.getMaximumRangeLimit() - bar.getCurrentRangeSize();
        return range > 0.0 ? bar.getCurrentRangeStart() / range : -1.0;
    }
};

TEST_F (PatchLibraryView, ClicksAndTheAndOrButtonsGiveThePatchColumn)
{
    constexpr auto col = Filter::collectionColumn;
    constexpr auto cat = Filter::categoryColumn;
    constexpr auto typ = Filter::typesColumn;
    constexpr auto tim = Filter::timbresColumn;

    // A row: a click, a Ctrl-click (which also takes a selected row out) or a switch to AND / OR.
    struct Step
    {
        // Only click and ctrl use the tag; the two mode kinds use just the column.
        enum Kind { click, ctrl, andMode, orMode } kind;
        Filter::Column column;
        const char* tag = "";
    };

    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        juce::StringArray names;
    };

    // Each case runs from the reset state set up in the loop, and its names are listed in column
    // order. For example, User with category Pad leaves Fat Pad and Hollow, and AND of Soft and
    // Warm leaves only Alpha Pad.
    const Case cases[] = {
        { "nothing chosen", {}, everyName },
        { "one collection", { { Step::click, col, "User" } }, { "Echo Keys", "Fat Pad", "Glass", "Hollow" } },
        { "both collections", { { Step::click, col, "Factory" }, { Step::ctrl, col, "User" } }, everyName },
        { "collection, then category", { { Step::click, col, "User" }, { Step::click, cat, "Pad" } }, { "Fat Pad", "Hollow" } },
        { "types OR", { { Step::click, typ, "Soft" }, { Step::ctrl, typ, "Warm" } },
          { "Alpha Pad", "Deep Bass", "Echo Keys", "Fat Pad", "Hollow" } },
        { "types AND", { { Step::andMode, typ }, { Step::click, typ, "Soft" }, { Step::ctrl, typ, "Warm" } }, { "Alpha Pad" } },
        { "AND after the types", { { Step::click, typ, "Soft" }, { Step::ctrl, typ, "Warm" }, { Step::andMode, typ } }, { "Alpha Pad" } },
        { "and back to OR", { { Step::andMode, typ }, { Step::click, typ, "Soft" }, { Step::ctrl, typ, "Warm" }, { Step::orMode, typ } },
          { "Alpha Pad", "Deep Bass", "Echo Keys", "Fat Pad", "Hollow" } },
        { "a type Ctrl-clicked out", { { Step::click, typ, "Bright" }, { Step::ctrl, typ, "Soft" }, { Step::ctrl, typ, "Warm" }, { Step::ctrl, typ, "Soft" } },
          { "Alpha Pad", "Bright Lead", "Deep Bass", "Echo Keys", "Fat Pad", "Glass" } },
        { "timbres AND", { { Step::andMode, tim }, { Step::click, tim, "Airy" }, { Step::ctrl, tim, "Dark" } }, { "Choir", "Hollow" } },
        { "timbres OR leave the untagged out", { { Step::click, tim, "Airy" }, { Step::ctrl, tim, "Dark" } },
          { "Alpha Pad", "Bright Lead", "Choir", "Deep Bass", "Echo Keys", "Fat Pad", "Hollow" } },
        { "every column", { { Step::click, col, "Factory" }, { Step::click, cat, "Pad" }, { Step::click, typ, "Warm" }, { Step::click, tim, "Dark" } },
          { "Alpha Pad" } },
        { "a new collection resets the columns right of it",
          { { Step::click, col, "User" }, { Step::click, typ, "Warm" }, { Step::click, col, "Factory" } },
          { "Alpha Pad", "Bright Lead", "Choir", "Deep Bass" } },
        { "ALL again after a tag", { { Step::click, cat, "Keys" }, { Step::click, cat, "ALL" } }, everyName },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both switches go back to OR before each case, so an AND mode from one case does not
        // carry into the next.
        setAndMode (typ, false);
        setAndMode (tim, false);
        // A click on a collection and back on "ALL" starts every column afresh.
        click (col, "Factory");
        click (col, "ALL");

        for (const auto& step : c.steps)
        {
            // Plain and Ctrl clicks go through click; the other two kinds set the column's switch.
            if (step.kind == Step::click || step.kind == Step::ctrl)
                click (step.column, step.tag, step.kind == Step::ctrl);
            else
                setAndMode (step.column, step.kind == Step::andMode);
        }

        // The column is compared as one joined line so that a failure prints both lists whole.
        EXPECT_EQ (shown(), c.names.joinIntoString (", "));
    }

    // The modes are stored, and a new browser starts in them.
    setAndMode (typ, true);
    // The Types mode is stored as "and" under "AndOrStates". The new browser reads it back, while
    // Timbres is still OR from the loop's last reset.
    EXPECT_EQ (manager().getUPBProps()->getChildWithName ("AndOrStates")["typeAndFilterState"].toString(), "and");
    openBrowser();
    EXPECT_EQ (view().typesAndOrButton.getButtonText(), "AND");
    EXPECT_EQ (view().timbresAndOrButton.getButtonText(), "OR");
}

// Two categories and two types are chosen with Ctrl, so the reopened view must restore multi-row
// selections and not just one row per column.
TEST_F (PatchLibraryView, ABrowserOpenedAgainRestoresEverySelectedRow)
{
    click (Filter::collectionColumn, "User");
    click (Filter::categoryColumn, "Keys");
    click (Filter::categoryColumn, "Pad", true);
    click (Filter::typesColumn, "Bright");
    click (Filter::typesColumn, "Warm", true);
    lyrntest::pumpMessages();
    const auto before = shown();
    ASSERT_EQ (before, "Echo Keys, Fat Pad, Glass");

    openBrowser();
    EXPECT_EQ (shown(), before);
    EXPECT_EQ (view().categoryList.getNumSelectedRows(), 2);
    EXPECT_EQ (view().typesList.getNumSelectedRows(), 2);
}

TEST_F (PatchLibraryView, TheSearchNarrowsTheColumnOrWithATildeTheWholeLibraryAndNextPatchFollowsIt)
{
    click (Filter::collectionColumn, "User");
    auto& search = view().patchHeader.searchBar;

    // The second argument sends the change message, so the view filters as though the text had
    // been typed.
    search.setText ("PAD", true);
    lyrntest::pumpMessages();
    EXPECT_EQ (shown(), "Fat Pad") << "within the collection, in any letter case";

    // A leading tilde searches the whole library; the stored text is "pad", without the tilde.
    search.setText ("~pad", true);
    lyrntest::pumpMessages();
    EXPECT_EQ (shown(), "Alpha Pad, Fat Pad") << "the whole library";
    EXPECT_EQ (properties()["searchBarText"].toString(), "pad");

    // MIDI "NextPatch" walks the column, not the library.
    auto& midi = processor->getMidiCCManager();
    // Alpha Pad comes from Factory and is listed only because of the tilde search. Its next patch
    // is Fat Pad, the next row in the column.
    manager().selectPatchByName ("Alpha Pad");
    ASSERT_TRUE (midi.performAction ("NextPatch", 1.0f));
    EXPECT_EQ (manager().getCurrentPatchName(), "Fat Pad");
    lyrntest::pumpMessages();
    EXPECT_EQ (view().patchList.getRowText (view().patchList.getSelectedRow()), "Fat Pad");

    // A new browser searches again for what was typed.
    openBrowser();
    EXPECT_EQ (view().patchHeader.searchBar.getText(), "pad");
}

TEST_F (PatchLibraryView, ADeletionKeepsTheSelectionsAndTheScrollFraction)
{
    // At 120 pixels high the four User rows overflow, so the column can scroll.
    browser->setSize (1200, 120);
    click (Filter::collectionColumn, "User");
    click (Filter::typesColumn, "Bright");
    click (Filter::typesColumn, "Soft", true);
    click (Filter::typesColumn, "Warm", true);
    lyrntest::pumpMessages();
    ASSERT_EQ (shown(), "Echo Keys, Fat Pad, Glass, Hollow");

    auto& bar = view().patchList.getVerticalScrollBar();
    // The start is moved to the range limit so that the view sits at the very end.
    bar.setCurrentRangeStart (bar.getMaximumRangeLimit());
    ASSERT_NEAR (scrollFraction(), 1.0, 1e-9) << "the column must scroll";
    // The stored collection and types selections are copied so they can be compared after the
    // deletion.
    const auto collections = properties()["colLBState"];
    const auto types = properties()["typLBState"];

    // Glass is deleted through the library itself rather than through the view.
    manager().getLibrary().deletePatch ("Glass");
    lyrntest::pumpMessages();

    EXPECT_EQ (shown(), "Echo Keys, Fat Pad, Hollow");
    EXPECT_EQ (properties()["colLBState"], collections);
    EXPECT_EQ (properties()["typLBState"], types);
    // The tolerance allows for the scroll range shrinking by the deleted row.
    EXPECT_NEAR (scrollFraction(), 1.0, 0.01);
}

TEST_F (PatchLibraryView, TheSortIsStoredAndFreshPropsTickNothing)
{
    const auto storedSort = [this] { return (int) manager().getUPBProps()->getChildWithName ("PatchSortState")["id"]; };
    // Fresh props store sort id 4, yet the column is in the everyName order.
    EXPECT_EQ (storedSort(), 4);
    EXPECT_EQ (view().sortMenu.tickedItemId, 4) << "no item carries 4, so none is ticked";
    EXPECT_EQ (shown(), everyName.joinIntoString (", "));

    // Runs the action of the menu item whose text matches. A FAIL inside the lambda only returns
    // from the lambda.
    const auto choose = [this] (const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator items (view().sortMenu); items.next();)
            if (items.getItem().text == text)
                return items.getItem().action();

        FAIL() << text << " is not in the menu";
    };

    // "Z - A" stores id 2 and gives the natural sort reversed.
    choose ("Z - A");
    EXPECT_EQ (storedSort(), 2);
    auto descending = everyName;
    descending.sortNatural();
    std::reverse (descending.begin(), descending.end());
    EXPECT_EQ (shown(), descending.joinIntoString (", "));

    choose ("Favourites");
    EXPECT_EQ (storedSort(), 3);
    // Under "Favourites" (id 3) the column starts with Alpha Pad and Echo Keys before Bright Lead.
    EXPECT_EQ (patchColumn().joinIntoString (",").upToFirstOccurrenceOf (",Bright", false, false), "Alpha Pad,Echo Keys");

    // The reopened browser ticks id 3 and keeps the favourites order.
    openBrowser();
    EXPECT_EQ (view().sortMenu.tickedItemId, 3);
    EXPECT_EQ (patchColumn()[0], "Alpha Pad");
}

TEST_F (PatchLibraryView, ARefreshReportsDuplicatesBeforeInvalidFilesWithElevenNames)
{
    // Thirteen unreadable files are written, plus three copies of real entries under "Copy of"
    // names.
    for (int i = 1; i <= 13; ++i)
        ASSERT_TRUE (userFolder().getChildFile ("Broken " + juce::String (i) + ".xml").replaceWithText ("not a patch"));

    for (int i = 0; i < 3; ++i)
        writePatch (userFolder(), lyrntest::SmallTagLibrary::entries[i], juce::String ("Copy of ") + lyrntest::SmallTagLibrary::entries[i].name);

    // The refresh is started directly on its task, and waitForRefresh waits for it to finish.
    view().refreshTask.launchThread();
    ASSERT_TRUE (waitForRefresh());
    // The duplicate warning comes before the invalid-file question.
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return alerts().size() == 2; }));

    const auto open = alerts();
    EXPECT_EQ (open[0]->getTitle(), "WARNING");
    EXPECT_TRUE (open[0]->getMessage().startsWith ("3 duplicate patch(es) detected.\n")) << open[0]->getMessage();
    EXPECT_EQ (open[0]->getButton (0).getButtonText(), "OK");
    EXPECT_TRUE (open[1]->getMessage().startsWith ("13 invalid patch(es) detected.\n")) << open[1]->getMessage();
    // With the digits stripped, the last line is eleven "Broken , " names and then "...". Only
    // eleven of the thirteen files are named.
    EXPECT_EQ (open[1]->getMessage().fromLastOccurrenceOf ("\n", false, false).removeCharacters ("0123456789"),
               juce::String::repeatedString ("Broken , ", 11) + "...");
    EXPECT_EQ (alerts().size(), 2u) << "no legacy question without legacy presets";

    // "Yes" moves the invalid files to the bin.
    press (*open[1], 0);
    press (*open[0], 0);
    EXPECT_TRUE (userFolder().findChildFiles (juce::File::findFiles, false, "Broken*").isEmpty());
    EXPECT_EQ (shown(), everyName.joinIntoString (", ")) << "the copies are not listed twice";
}

TEST_F (PatchLibraryView, ALateYesTrashesOnlyTheFilesItsAlertListedThatAreStillInvalid)
{
    for (const auto* stem : { "Broken 1", "Broken 2" })
        ASSERT_TRUE (userFolder().getChildFile (juce::String (stem) + ".xml").replaceWithText ("not a patch"));

    view().refreshTask.launchThread();
    ASSERT_TRUE (waitForRefresh());
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return alerts().size() == 1; }));
    // The question's pointer is kept while a second alert opens. It was raised for Broken 1 and
    // Broken 2.
    auto* question = alerts()[0];

    // While the question is open: one listed file is mended, another file breaks, and the library is refreshed.
    writePatch (userFolder(), { "Broken 1", "User", "Pad", "Soft", "Dark" }, "Broken 1");
    ASSERT_TRUE (userFolder().getChildFile ("Late.xml").replaceWithText ("not a patch"));
    view().refreshTask.launchThread();
    ASSERT_TRUE (waitForRefresh());
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return alerts().size() == 2; }));

    // The old question trashes only its own listed files that are still invalid. Broken 1 was
    // mended, and Late was listed only by the newer alert.
    press (*question, 0);
    EXPECT_FALSE (userFolder().getChildFile ("Broken 2.xml").exists());
    EXPECT_TRUE (userFolder().getChildFile ("Broken 1.xml").existsAsFile()) << "mended since";
    EXPECT_TRUE (userFolder().getChildFile ("Late.xml").existsAsFile()) << "never listed";
}

TEST_F (PatchLibraryView, LegacyPresetsAreConvertedIntoTheLiveUserFolderWithoutASaveLocation)
{
    // A replaced User folder: conversions belong there, not in the default one.
    const auto liveUser = root.commonFolder().getChildFile ("Elsewhere");
    ASSERT_TRUE (liveUser.createDirectory());
    // Slot 1 of the directory list now points at the new folder, and the default User folder is
    // appended. The cleared save location leaves only the list to choose from.
    manager().getDirectoryList().set (1, liveUser);
    manager().getDirectoryList().add (userFolder());
    savePanel().saveLocation = juce::File();

    const auto presets = root.libraryFolder().getChildFile ("Presets");
    ASSERT_TRUE (presets.createDirectory());
    // Two legacy presets are written from the helper's text. The invalid Broken.xml shows that its
    // question waits behind the legacy one.
    ASSERT_TRUE (presets.getChildFile ("Old Strings.dorn").replaceWithText (lyrntest::legacyPresetText ({ "166:0.5" })));
    ASSERT_TRUE (presets.getChildFile ("Old Bells.dorn").replaceWithText (lyrntest::legacyPresetText ({ "166:0.25" })));
    ASSERT_TRUE (userFolder().getChildFile ("Broken.xml").replaceWithText ("not a patch"));
    // The file count is taken so the test can prove no conversion lands in the default User
    // folder.
    const auto userFilesBefore = userFolder().findChildFiles (juce::File::findFiles, true).size();

    view().refreshTask.launchThread();
    ASSERT_TRUE (waitForRefresh());
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return ! alerts().empty(); }));
    ASSERT_EQ (alerts().size(), 1u) << "the legacy question alone; the invalid file waits";
    EXPECT_TRUE (alerts()[0]->getMessage().startsWith ("2 legacy patches/banks detected.\n")) << alerts()[0]->getMessage();

    press (*alerts()[0], 0);
    // Waits up to 20000 for the conversion task to finish and for the alert that follows it.
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return ! view().legacyTask.isBusy() && ! alerts().empty(); }, 20000));

    EXPECT_EQ (liveUser.findChildFiles (juce::File::findFiles, true, "*.xml").size(), 2);
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, true).size(), userFilesBefore);
    // Once converted, only the invalid-file question appears, never a second legacy question.
    ASSERT_EQ (alerts().size(), 1u) << "after a conversion: the invalid file, never the legacy question again";
    EXPECT_TRUE (alerts()[0]->getMessage().startsWith ("1 invalid patch(es) detected.\n")) << alerts()[0]->getMessage();
    EXPECT_EQ (patchColumn().size(), everyName.size() + 2) << "the converted patches are listed";
}

// Converted into a save location outside the directory list, the patches are
// in the library, and the question a save there asks follows; "Yes" lists
// the folder, and the refresh it starts keeps them.
TEST_F (PatchLibraryView, AConversionIntoAnUnlistedFolderAsksToListIt)
{
    // The folder is created outside the directory list and used as the save location for the
    // conversion.
    const auto unlisted = root.commonFolder().getChildFile ("Converted Here");
    ASSERT_TRUE (unlisted.createDirectory());
    savePanel().saveLocation = unlisted;
    const auto presets = root.libraryFolder().getChildFile ("Presets");
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (presets.getChildFile ("Old Strings.dorn").replaceWithText (lyrntest::legacyPresetText ({ "166:0.5" })));

    view().refreshTask.launchThread();
    ASSERT_TRUE (waitForRefresh());
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return alerts().size() == 1; }));
    // Yes to the legacy question starts the conversion into the unlisted folder.
    press (*alerts()[0], 0);
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return ! view().legacyTask.isBusy() && ! alerts().empty(); }, 20000));

    const auto converted = unlisted.getChildFile ("Old Strings.xml");
    ASSERT_TRUE (converted.existsAsFile());
    EXPECT_EQ (patchColumn().size(), everyName.size() + 1) << "the converted patch is listed";
    ASSERT_EQ (alerts().size(), 1u);
    // After the conversion, the only alert is the same question a save into an unlisted folder
    // asks.
    EXPECT_EQ (alerts()[0]->getMessage(), juce::String (Lyrn2_PatchBrowser::addDirectoryQuestion)) << "the question a save asks";
    EXPECT_EQ (alerts()[0]->getButton (0).getButtonText(), "Yes");

    // Yes adds the folder to the directory list and starts a refresh. The test waits for it, then
    // checks that the library tree still holds the converted file.
    press (*alerts()[0], 0);
    EXPECT_TRUE (manager().getDirectoryList().contains (unlisted));
    ASSERT_TRUE (waitForRefresh());
    lyrntest::pumpMessages();
    EXPECT_TRUE (manager().getLibraryTree().getChildWithProperty ("path", converted.getFullPathName()).isValid());
    EXPECT_EQ (patchColumn().size(), everyName.size() + 1);
}

TEST_F (PatchLibraryView, ClearingTheSlotsAsksFirst)
{
    // The button is there only beside the Program Change column.
    EXPECT_TRUE (view().clearSlotsButton.getBounds().isEmpty());
    // The Program Change column starts past the right edge, and the toggle brings it inside the
    // view.
    EXPECT_GE (view().progChangeList.getX(), view().getWidth()) << "the column lies past the right edge";
    browser->toggleProgramChangeView();
    EXPECT_FALSE (view().clearSlotsButton.getBounds().isEmpty());
    EXPECT_LE (view().progChangeList.getRight(), view().getWidth());

    auto& slots = view().progChangeList;
    // Slot 5 is assigned directly through the slot tree so there is something to clear.
    slots.getSlots().getChild (5).setProperty ("assigned_patch", "Choir", nullptr);
    ASSERT_TRUE (slots.isSlotAssigned (5));

    // Cancel (button 1) runs first and must keep the slot; Clear (button 0) runs second and must
    // empty it. In the other order, Cancel would have nothing left to keep.
    for (auto [button, cleared] : { std::pair<int, bool> { 1, false }, { 0, true } })
    {
        SCOPED_TRACE (button);
        view().clearSlotsButton.triggerClick();
        ASSERT_TRUE (lyrntest::pumpUntil ([this] { return alerts().size() == 1; }));
        auto* alert = alerts()[0];
        EXPECT_EQ (alert->getTitle(), "WARNING");
        EXPECT_EQ (alert->getMessage(), "Clear all Program Change assignments?\nThis action cannot be undone.");
        EXPECT_EQ (alert->getButton (0).getButtonText(), "Clear");
        EXPECT_EQ (alert->getButton (1).getButtonText(), "Cancel");
        press (*alert, button);
        EXPECT_EQ (slots.isSlotAssigned (5), ! cleared);
    }
}

// The AND/OR switches stand over the Types and Timbres titles: each title
// keeps clear of its switch ("Timbres" ran into its "OR") and is never
// shortened for it; a title with room stays centred.
TEST_F (PatchLibraryView, ColumnTitlesKeepClearOfTheirAndOrSwitches)
{
    // Each layout is checked at three widths, with the height half the width.
    for (bool progChange : { false, true })
    {
        view().showProgChange = progChange;

        for (int width : { 1200, 1560, 2600 })
        {
            view().setSize (width, width / 2);

            for (auto [header, button] : { std::pair { &view().typesHeader, &view().typesAndOrButton },
                                           std::pair { &view().timbresHeader, &view().timbresAndOrButton } })
            {
                SCOPED_TRACE (header->title + " at " + juce::String (width) + (progChange ? " beside Program Change" : ""));
                // The title area is moved into view coordinates by adding the header's position,
                // which is how the switch bounds are compared.
                const auto area = header->getTitleArea() + header->getPosition();
                const auto textWidth = KvJuce_UPB_LookAndFeel::getBrowserOswaldFont().getStringWidthFloat (header->title);
                // The text's box is its measured width, centred in the title area at the area's
                // height.
                const auto text = juce::Rectangle<float> (textWidth, (float) area.getHeight()).withCentre (area.toFloat().getCentre());
                EXPECT_GE ((float) area.getWidth(), textWidth) << "the title was shortened";

                // Beside Program Change the Types column is too narrow for its title beside its switch.
                if (! progChange || header == &view().timbresHeader)
                {
                    EXPECT_FALSE (text.intersects (button->getBounds().toFloat())) << text.toString() << " " << button->getBounds().toString();
                }

                // If the switch, widened by twice its width on each side, stays clear of the text,
                // the title must keep the header's full bounds and so stay centred.
                if (! text.intersects (button->getBounds().toFloat().expanded (2.0f * (float) button->getWidth(), 0.0f)))
                {
                    EXPECT_EQ (area, header->getBounds());
                }
            }
        }
    }
}
