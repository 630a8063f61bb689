/*
 * Drives the library view's patch column over a metadata library of four patches. It covers
 * clicks, following the library's selection, previous, next and random steps, and sorting. It also
 * covers program-change marks and drags, the favourite heart, and the row popup's file actions.
 * The fixture writes patch files and library entries, listens to the library so each reported load
 * lands in a name list, and shows the column inside a parent component that has the look-and-feel
 * set. Tests read results from that load list, the rows' multidrag flags and the column's state
 * tree, and pump messages where a step finishes later.
 */
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/KvJuce_UPB_PatchList.h"
#include "browser/gui/PatchListboxRowComponent.h"
#include "core/DataFolders.h"
#include "core/ErrorChannel.h"
#include "editor/ErrorAlertDisplay.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "tests/gui/support/ListClicks.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/RecordingOpener.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

/** A patch column whose popup only counts how often it would show. */
struct PopupCountingPatchList : KvJuce_UPB_PatchList
{
    using KvJuce_UPB_PatchList::KvJuce_UPB_PatchList;
    // Counting instead of opening a menu lets a right-click be checked headlessly; the fixture's
    // item helper still reads the built menu through getPopup.
    void showPopup() override { ++popupsShown; }
    int popupsShown = 0;
};

/** A metadata library of four entries (with patch files in the test's data
    root) and the library view's patch column over it, shown at 400 x 300. */
class PatchList : public ::testing::Test, private KvJuce_UPB_MDL_Manager::Listener
{
protected:
    void SetUp() override
    {
        folder.createDirectory();

        for (const auto* name : { "Alpha", "Beta", "Gamma", "Delta" })
        {
            const auto file = folder.getChildFile (juce::String (name) + ".xml");
            // A fatal assertion here returns from SetUp, so nothing after the first unwritable
            // file is set up.
            ASSERT_TRUE (file.replaceWithText ("<patch/>"));
            // Each patch is both a library entry (name and full path) and a column row, in the
            // same order: Alpha at row 0 through Delta at row 3.
            library.getLibraryTree().appendChild (juce::ValueTree ("Patch", { { "name", name }, { "path", file.getFullPathName() } }), nullptr);
            list.addPatchRow (name, file.getFullPathName(), 0);
        }

        // The error channel is what the last test's ErrorAlertDisplay turns into an alert.
        library.setErrorChannel (&errors);
        // From here on every selection the library reports goes through patchSelected into loads.
        library.addListener (this);
        owner.setLookAndFeel (&lf);
        owner.setSize (800, 600);
        owner.setVisible (true);
        owner.addAndMakeVisible (list);
        list.setBounds (0, 0, 400, 300);
        // Double-clicks are only counted, so a test can tell the handler's call apart from a
        // reload seen in loads.
        list.onDoubleClick = [this] { ++doubleClicks; };
        // The list box learns of the four rows only on this refresh.
        list.updateContent();
    }

    void TearDown() override
    {
        // Unregistering first means no later library callback reaches a fixture that is being torn
        // down.
        library.removeListener (this);
        // The alert manager was built over owner and goes while owner still carries lf.
        alerts.reset();
        // After this no component refers to lf when it is destroyed.
        owner.setLookAndFeel (nullptr);
    }

    // Records each reported entry's name in order, so two loads of Alpha read "Alpha,Alpha"
    // through loaded().
    void patchSelected (juce::ValueTree& entry) override { loads.add (entry["name"].toString()); }

    juce::String loaded() { return loads.joinIntoString (","); }

    // One character per row in row order, "1" where multidrag is true: "1110" means the first
    // three rows are marked.
    juce::String marks() const
    {
        juce::String m;
        for (const auto& row : list.rows)
            m << ((bool) row["multidrag"] ? "1" : "0");
        return m;
    }

    // Returns the first popup item with that exact text; a missing item throws, so the test fails
    // instead of calling an action on nothing.
    juce::PopupMenu::Item& item (const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator items (list.getPopup()); items.next();)
            if (items.getItem().text == text)
                return items.getItem();

        throw std::runtime_error ("no popup item " + text.toStdString());
    }

    const juce::File folder = juce::File (corvane::getDataRoot()).getChildFile ("Patches");
    corvane::ErrorChannel errors;
    KvJuce_UPB_MDL_Manager library { juce::File (corvane::getDataRoot()).getChildFile ("library.corvane"), nullptr };
    KvJuce_UPB_LookAndFeel lf { std::make_unique<UPB_StyleSheet>() };
    juce::Component owner;
    std::unique_ptr<KvJuce_UPB_AlertManager> alerts = std::make_unique<KvJuce_UPB_AlertManager> (&owner);
    // The column keeps its selection under "patchLBState" in the shared GUIProperties tree, which
    // the first test reads back as an array of row indexes.
    PopupCountingPatchList list { "Patch_VT", std::make_shared<juce::ValueTree> ("GUIProperties"), "patchLBState",
                                  nullptr, &library, alerts.get() };
    juce::StringArray loads;
    int doubleClicks = 0;
};

TEST_F (PatchList, ASecondClickReloadsTheLoadedRowAndADoubleClickCallsItsHandlerWithoutReloading)
{
    using lyrntest::ListClicks;
    ListClicks::click (list, 0);
    ListClicks::click (list, 0);
    EXPECT_EQ (loaded(), "Alpha,Alpha");
    EXPECT_TRUE (list.isRowSelected (0));

    ListClicks::doubleClick (list, 1);
    EXPECT_EQ (loaded(), "Alpha,Alpha,Beta");
    EXPECT_EQ (doubleClicks, 1);

    // The column follows a patch loaded elsewhere without loading it again.
    library.selectPatch ("Delta", true);
    // The Delta here comes from the library's own selection; no second Delta follows, so the
    // column reselects row 3 without loading.
    EXPECT_EQ (loaded(), "Alpha,Alpha,Beta,Delta");
    EXPECT_TRUE (list.isRowSelected (3));
    EXPECT_EQ (list.getNumSelectedRows(), 1);
    ASSERT_TRUE ((*list.stateTree)["patchLBState"].isArray());
    // The stored state holds exactly the one selected row index, 3.
    EXPECT_EQ (*(*list.stateTree)["patchLBState"].getArray(), juce::Array<juce::var> { 3 });

    ListClicks::click (list, 2, ListClicks::right());
    EXPECT_EQ (list.popupsShown, 1);
    // The mode is set and the content refreshed before the next right-click, which must then show
    // no popup.
    list.progChangeMode = true;
    list.updateContent();
    ListClicks::click (list, 1, ListClicks::right());
    EXPECT_EQ (list.popupsShown, 1) << "no popup in program-change mode";
}

TEST_F (PatchList, PreviousAndNextStopAtTheEndsAndWhenTheLoadedPatchIsHidden)
{
    // Each case loads a patch, may take its row out of the column, steps once, and reads the
    // library's entry. At row 0, previous stays on Alpha. At the last row, next stays on Delta.
    // With Beta's row gone, neither step leaves Beta.
    const struct
    {
        const char* loadedPatch;
        bool hideIt;
        const char* afterPrevious;
        const char* afterNext;
    } cases[] = {
        { "Alpha", false, "Alpha", "Beta" },
        { "Delta", false, "Gamma", "Delta" },
        { "Beta", true, "Beta", "Beta" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loadedPatch);

        for (const auto* step : { "previous", "next" })
        {
            // Loading the case's patch before each step makes previous and next start from the
            // same place.
            library.selectPatch (c.loadedPatch, true);
            juce::ValueTree hidden;

            if (c.hideIt)
            {
                // Row trees are looked up by their type, which here is the patch name.
                hidden = list.rows.getChildWithName (c.loadedPatch);
                list.rows.removeChild (hidden, nullptr);
            }

            if (juce::String (step) == "previous")
                list.selectPrevious (false);
            else
                list.selectNext (false);

            EXPECT_EQ (library.getSelectedEntry()["name"].toString(), juce::String (step) == "previous" ? c.afterPrevious : c.afterNext) << step;

            if (hidden.isValid())
                list.rows.addChild (hidden, 1, nullptr);
        }
    }
}

TEST_F (PatchList, RandomPicksTheUnselectedRowAndSortingReselectsTheLoadedPatchQuietly)
{
    // With the column cut to two rows, a random pick that avoids the current patch can only give
    // the other, so six picks alternate between Alpha and Beta.
    list.rows.removeAllChildren (nullptr);
    list.addPatchRow ("Alpha", {}, 0);
    list.addPatchRow ("Alpha", {}, 1); // a second patch of that name is not shown
    list.addPatchRow ("Beta", {}, 1);
    list.updateContent();
    ASSERT_EQ (list.getNumRowsInTree(), 2);

    library.selectPatch ("Alpha", true);

    for (int i = 0; i < 6; ++i)
    {
        const auto before = library.getSelectedEntry()["name"].toString();
        list.selectRandomPatch();
        EXPECT_NE (library.getSelectedEntry()["name"].toString(), before);
    }

    loads.clear();
    library.selectPatch ("Alpha", true);
    // Sort type 3 puts Beta at row 0. The loaded Alpha moves to row 1 and stays selected, and
    // loads still holds only the Alpha loaded above.
    list.setSortType (3);
    EXPECT_EQ (list.getRowText (0), "Beta") << "favourites first";
    EXPECT_TRUE (list.isRowSelected (1));
    EXPECT_EQ (loaded(), "Alpha");
}

TEST_F (PatchList, ProgramChangeModeMarksRowsForTheDragAndLoadsNothing)
{
    using lyrntest::ListClicks;
    list.progChangeMode = true;
    list.updateContent();

    // With no mark yet, a shift-click on row 2 marks rows 0 to 2; in this mode no click loads a
    // patch.
    ListClicks::click (list, 2, ListClicks::shift());
    EXPECT_EQ (marks(), "1110") << "Shift without marks marks from the top";
    EXPECT_EQ (loaded(), "");

    // Row 0's component describes the drag of all three marked rows: the first name plus a count
    // of the others.
    auto* third = dynamic_cast<PatchListboxRowComponent*> (list.getComponentForRowNumber (0));
    ASSERT_NE (third, nullptr);
    const auto drag = third->describeDrag();
    EXPECT_EQ (drag.description, "ProgramChangeMulti");
    EXPECT_EQ (drag.imageText, "Alpha + 2 more");
    EXPECT_EQ (list.buildMultiDragTree().getNumChildren(), 3);

    auto* unmarked = dynamic_cast<PatchListboxRowComponent*> (list.getComponentForRowNumber (3));
    ASSERT_NE (unmarked, nullptr);
    EXPECT_TRUE (unmarked->describeDrag().description.isEmpty()) << "no drag from an unmarked row while others are marked";

    // A ctrl-click on a marked row unmarks only that row, turning "1110" into "1010".
    ListClicks::click (list, 1, ListClicks::ctrl());
    EXPECT_EQ (marks(), "1010");
    ListClicks::click (list, 3);
    EXPECT_EQ (marks(), "0001") << "a plain click on an unmarked row marks it alone";
    EXPECT_EQ (unmarked->describeDrag().description, "ProgramChange");
    EXPECT_EQ (loaded(), "");
    // The marks stand apart from the selection: no row ends up selected.
    EXPECT_EQ (list.getNumSelectedRows(), 0);
}

TEST_F (PatchList, TheHeartAnswersInItsMiddleAndWritesTheFavourite)
{
    auto* row = dynamic_cast<PatchListboxRowComponent*> (list.getComponentForRowNumber (1));
    ASSERT_NE (row, nullptr);
    auto& heart = row->getHeart();
    // At width 100, x = 77 is the first pixel past 22 + 55, so the four checks take each edge and
    // the pixel just beyond it.
    heart.setSize (100, 20);

    // cw = trunc (100 x 0.55) = 55 from x = (100 - 55) / 2 = 22.
    for (const auto& [x, inside] : { std::pair { 21, false }, { 22, true }, { 76, true }, { 77, false } })
        EXPECT_EQ (heart.hitTest (x, 10), inside) << x;

    heart.triggerClick();
    // The favourite is written only once pending messages are handled; row 1 is Beta.
    lyrntest::pumpMessages();
    EXPECT_TRUE ((bool) list.rows.getChild (1)["favourite"]);
    lyrntest::expectNoMissingAssets();
}

TEST_F (PatchList, ShowPatchFileRevealsThroughTheOpenerAndAFailedDeleteKeepsTheRowWithOneErrorAlert)
{
    using lyrntest::ListClicks;
    // While the opener lives, reveal requests collect in its revealed list.
    lyrntest::RecordingOpener opener;
    // The right-click on row 1 builds the popup for Beta, whose items item() then finds.
    ListClicks::click (list, 1, ListClicks::right());
    item ("Show Patch File").action();
    ASSERT_EQ (opener.revealed.size(), 1);
    EXPECT_EQ (opener.revealed[0], folder.getChildFile ("Beta.xml"));

    corvane::gui::ErrorAlertDisplay display (errors, [this] (const juce::String& message)
                                             { alerts->createAndShowAlert (nullptr, "ERROR", message, "OK", "", "", false, false); });

    // The bin cannot be made: a plain file holds its name.
    ASSERT_TRUE (juce::File (corvane::getDataRoot()).getChildFile ("Trash").replaceWithText ("not a folder"));
    // The failed delete must change nothing: Beta's file, its library entry and its row at index 1
    // all remain.
    item ("Delete Patch").action();
    lyrntest::pumpMessages();

    // Exactly one panel means the failure was reported once.
    ASSERT_EQ (alerts->getPanels().size(), 1);
    EXPECT_EQ (alerts->getNewestAlert()->getTitle(), "ERROR");
    EXPECT_TRUE (folder.getChildFile ("Beta.xml").existsAsFile());
    EXPECT_TRUE (library.nameExists ("Beta"));
    EXPECT_EQ (list.getRowText (1), "Beta");
}
