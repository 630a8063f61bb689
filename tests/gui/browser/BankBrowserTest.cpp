/*
 * Tests the bank browser panel on its own, over a bank manager that scans the generated banks. The
 * panel sits inside a plain owner component with the browser's look-and-feel and an alert manager.
 * SetUp waits for the scan and its notice before attaching the event counter, so the counters see
 * only the test's own loads. TearDown destroys the browser before the manager it references, and
 * removes the listener before the manager goes. The tests cover layout and scaling, handle drags,
 * the progress overlay and error alert, column filtering and bank stepping, loading by click or
 * Return with per-layer marks, failed loads, and popup actions.
 */
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/Lyrn2_BankBrowser.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/gui/support/ListClicks.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/support/GeneratedBanks.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

/** Counts the bank manager's load starts and errors. */
struct BankEventCounter : Lyrn2_BankManager::Listener
{
    // The counters are atomic, so the test's load() reads do not race with these callbacks,
    // whichever thread the manager calls them on.
    void bankLoadStarted (Lyrn2_BankManager*) override { ++starts; }
    void onLoadError (Lyrn2_BankManager*) override     { ++errors; }

    std::atomic<int> starts { 0 }, errors { 0 };
};

/** The standard banks installed and scanned, and a bank browser over them
    at its natural size 1452 x 756 on the browser's look-and-feel. */
class BankBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lyrntest::GeneratedBanks::install();
        manager = std::make_unique<Lyrn2_BankManager> (lyrntest::GeneratedBanks::folders(), undo);
        // An ASSERT failure in SetUp returns from SetUp and the test is not run.
        ASSERT_TRUE (lyrntest::pumpUntil ([this] { return manager->getLibrary().getNumChildren() == 5; }));
        lyrntest::pumpMessages(); // the scan's library notice
        // Attached only after the scan, so events.starts and events.errors start from the test's
        // own loads.
        manager->addListener (&events);

        // The browser inherits this look-and-feel as a child of owner; the layer test later reads
        // its thumb colour directly from lf.
        owner.setLookAndFeel (&lf);
        owner.setSize (3000, 1300);
        owner.setVisible (true);
        browser = std::make_unique<Lyrn2_BankBrowser> (*manager, perInstance);
        browser->setAlertManager (alerts.get());
        owner.addAndMakeVisible (*browser);
        // Caps the size the handle may grow to. The 1644 × 856 the drag test expects lies within
        // 3000 × 1228.
        browser->getSizeConstrainer().setLimit ({ 0, 0, 3000, 1228 });
        // The natural size, which the layout test's bounds assume.
        browser->setBounds (0, 0, 1452, 756);
    }

    void TearDown() override
    {
        browser.reset();
        manager->removeListener (&events);
        manager.reset();
        // The alert manager was built with &owner, so it is destroyed while owner still exists.
        // Clearing the look-and-feel afterwards leaves owner with no pointer to lf.
        alerts.reset();
        owner.setLookAndFeel (nullptr);
    }

    Lyrn2_BankBrowser_FilteredList& banks() { return browser->getBankList(); }

    juce::String bankNames (const juce::ValueTree& tree)
    {
        juce::StringArray names;
        for (const auto& bank : tree)
            names.add (bank["display-name"].toString());
        return names.joinIntoString ("|");
    }

    juce::String selectedName (int layer) { return manager->getSelectedBank (layer)["display-name"].toString(); }

    juce::ValueTree libraryBank (const juce::String& displayName)
    {
        return manager->getLibrary().getChildWithProperty ("display-name", displayName);
    }

    // ASSERT in a void helper only returns from the helper; the calling test carries on.
    void select (const juce::String& displayName, int layer)
    {
        const auto bank = libraryBank (displayName);
        ASSERT_TRUE (manager->selectBank (bank["cpt"].toString(), bank["path"].toString(), layer));
    }

    // Synthesises a left-button press at (20, 20) in the handle's coordinates, then a drag and
    // release at (20, 20) + offset, all with one timestamp. The events go straight to the handle,
    // not through the desktop.
    static void dragHandle (juce::Component& handle, juce::Point<float> offset)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto make = [&] (juce::Point<float> at)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                     1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &handle, &handle, now, { 20.0f, 20.0f }, now, 1, true);
        };
        handle.mouseDown (make ({ 20.0f, 20.0f }));
        handle.mouseDrag (make (juce::Point<float> (20.0f, 20.0f) + offset));
        handle.mouseUp (make (juce::Point<float> (20.0f, 20.0f) + offset));
    }

    GuiAssetSource assets { lyrntest::GuiContainer::file().getFullPathName() };
    GuiAssetSource::ScopedInstance scopedAssets { assets };
    juce::UndoManager undo;
    std::unique_ptr<Lyrn2_BankManager> manager;
    BankEventCounter events;
    juce::ValueTree perInstance { "PerInstanceSettings" };
    KvJuce_UPB_LookAndFeel lf { std::make_unique<UPB_StyleSheet>() };
    juce::Component owner;
    std::unique_ptr<KvJuce_UPB_AlertManager> alerts = std::make_unique<KvJuce_UPB_AlertManager> (&owner);
    std::unique_ptr<Lyrn2_BankBrowser> browser;
};

TEST_F (BankBrowser, LaysOutAtItsFirstSizeThenScalesItsContents)
{
    // At the natural size these bounds are in content coordinates. The bank list ends at 1442,
    // which is 1452 − 10. The Clear button's centre is 601 + 125 = 726, half of 1452.
    const struct
    {
        const char* what;
        juce::Component& component;
        juce::Rectangle<int> bounds;
    } parts[] = {
        { "Collection header", browser->getHeader (0), { 10, 10, 318, 81 } },
        { "Collection list", browser->getTagList (0), { 10, 91, 318, 567 } },
        { "Tag list", browser->getTagList (2), { 646, 91, 318, 567 } },
        { "Bank header", browser->getHeader (3), { 964, 10, 478, 81 } },
        { "Bank list", banks(), { 964, 91, 478, 567 } },
        { "Clear Loaded Bank", browser->getClearButton(), { 601, 678, 250, 48 } },
        { "resize handle", browser->getResizeHandle(), { 1352, 706, 100, 50 } },
    };

    for (const auto& part : parts)
        EXPECT_EQ (part.component.getBounds(), part.bounds) << part.what;

    // Spans x 10 to 1442 and y 658 to 746, so it also keeps a 10-pixel margin to the right and
    // bottom edges.
    EXPECT_EQ (browser->getButtonArea(), juce::Rectangle<float> (10.0f, 658.0f, 1432.0f, 88.0f));
    EXPECT_DOUBLE_EQ (browser->getSizeConstrainer().getFixedAspectRatio(), 1452.0 / 756.0);

    // At half size the content is only transformed by 0.5; its children keep their layout bounds.
    // The resize handle is placed in panel pixels, so its bounds change.
    browser->setSize (726, 378);
    EXPECT_TRUE (browser->getContent().getTransform() == juce::AffineTransform::scale (0.5f));
    EXPECT_EQ (browser->getResizeHandle().getBounds(), juce::Rectangle<int> (15, 323, 40, 40));
    EXPECT_EQ (browser->getHeader (3).getBounds(), juce::Rectangle<int> (964, 10, 478, 81)) << "contents keep their layout";
    lyrntest::expectNoMissingAssets (assets);
}

// Start (200, 50, 1452, 756), aspect 1452 : 756. 100 px down makes 1552 x 856
// before the ratio sets the width to round (856 x 1452 / 756) = 1644.
TEST_F (BankBrowser, TheHandleResizesOnVerticalDragsOnlyAndKeepsTheSelectorsEdge)
{
    const struct
    {
        int layer;
        juce::Point<float> drag;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { 0, { 0.0f, 100.0f }, { 200, 50, 1644, 856 } },
        { 1, { 0.0f, 100.0f }, { 8, 50, 1644, 856 } }, // the right edge stays at 1652
        { 0, { 150.0f, 0.0f }, { 200, 50, 1452, 756 } },
        { 1, { 0.0f, -1000.0f }, { 732, 50, 920, 479 } }, // the minimum size, right edge kept
    };

    // Each case starts again from (200, 50, 1452, 756). On layer A the left edge stays at 200. On
    // layer B the right edge stays at 1652, so the left becomes 1652 − 1644 = 8, or 1652 − 920 =
    // 732 at the minimum size. A purely horizontal drag leaves the size unchanged.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.layer) + " " + c.drag.toString());
        browser->setLayer (c.layer);
        browser->setBounds (200, 50, 1452, 756);
        dragHandle (browser->getResizeHandle(), c.drag);
        EXPECT_EQ (browser->getBounds(), c.bounds);
    }
}

TEST_F (BankBrowser, LoadsShowOneProgressBarUntilTheyFinishAndAnErrorShowsItsAlert)
{
    // Two starts must share one bar rather than stacking a second one.
    browser->bankLoadStarted (manager.get());
    auto* bar = browser->getProgressBar();
    ASSERT_NE (bar, nullptr);
    browser->bankLoadStarted (manager.get());
    EXPECT_EQ (browser->getProgressBar(), bar);
    // The 100 × 100 bar is centred on (726, 378), the middle of 1452 × 756. The 130 × 130 overlay
    // has the same centre, with 15 px around the bar.
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (676, 328, 100, 100));
    EXPECT_EQ (browser->getOverlay().getBounds(), juce::Rectangle<int> (661, 313, 130, 130));
    EXPECT_TRUE (browser->getOverlay().isVisible());

    // One finish removes the bar and hides the overlay, even after two starts.
    browser->bankLoadsFinished (manager.get());
    EXPECT_EQ (browser->getProgressBar(), nullptr);
    EXPECT_FALSE (browser->getOverlay().isVisible());

    // The alert goes through the alert manager passed in SetUp.
    browser->onLoadError (manager.get());
    auto* alert = alerts->getNewestAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "Error!");
    EXPECT_EQ (alert->getMessage(), "Tape banks failed to load. Please restart Lyrn IV.");
    EXPECT_EQ (alert->getButton (0).getButtonText(), "OK");
}

TEST_F (BankBrowser, TheBankColumnsOrderIsTheSelectorsStepOrderAndAnEmptySearchNeverEmptiesALayer)
{
    using lyrntest::ListClicks;
    // With no selection all five banks are shown in display-name order.
    EXPECT_EQ (bankNames (banks().rows), "Dusk Tape Organ|Dusk Tape Strings|Strata Bass|Strata Strings|Vellum Choir");

    auto& collections = browser->getTagList (0);
    ASSERT_EQ (collections.getRowText (1), "Dusk Tapes");
    // Picking a collection narrows both the browser's rows and the manager's browse list. It also
    // refills the category column and puts its selection back to row 0.
    ListClicks::click (collections, 1);
    EXPECT_EQ (bankNames (banks().rows), "Dusk Tape Organ|Dusk Tape Strings");
    EXPECT_EQ (bankNames (manager->getBrowseList()), "Dusk Tape Organ|Dusk Tape Strings");
    EXPECT_EQ (browser->getTagList (1).getRowText (1) + "," + browser->getTagList (1).getRowText (2), "Organ,Strings")
        << "the collection refills Category";
    EXPECT_TRUE (browser->getTagList (1).isRowSelected (0));

    ListClicks::click (collections, 2); // Factory
    ASSERT_EQ (bankNames (manager->getBrowseList()), "Strata Bass|Strata Strings|Vellum Choir");
    select ("Strata Bass", 0);

    // Stepping forward from Strata Bass in the Factory browse list reaches Vellum Choir, then
    // stays on it; the last bank does not wrap round to the first.
    for (const auto* expected : { "Strata Strings", "Vellum Choir", "Vellum Choir" })
    {
        manager->stepBank (0, 1);
        EXPECT_EQ (selectedName (0), expected);
    }

    const auto startsBefore = events.starts.load();
    browser->getSearchBar().setText ("zither", true);
    lyrntest::pumpMessages();
    // An empty browse list must leave layer A's bank alone. Stepping either way and pressing
    // Return or Down are still consumed by the list (true), but they neither change the selection
    // nor start a load.
    EXPECT_EQ (manager->getBrowseList().getNumChildren(), 0);
    manager->stepBank (0, 1);
    manager->stepBank (0, -1);
    EXPECT_TRUE (banks().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (banks().keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (banks().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (selectedName (0), "Vellum Choir");
    EXPECT_EQ (events.starts.load(), startsBefore);

    // The search is trimmed and matched without regard to case. Only Strata Strings matches,
    // because Factory is still the selected collection and Dusk Tape Strings lies outside it.
    browser->getSearchBar().setText ("  STRING ", true);
    lyrntest::pumpMessages();
    EXPECT_EQ (bankNames (banks().rows), "Strata Strings");
}

TEST_F (BankBrowser, AClickOrReturnLoadsIntoTheBrowsersLayerAndTheMarksShowWhichLayerPlaysWhat)
{
    using lyrntest::ListClicks;
    // Setting layer B sets both the panel's highlight and the thumb colour on the look-and-feel it
    // is drawn with.
    browser->setLayer (1);
    EXPECT_EQ (browser->getHighlightColour(), juce::Colour (0xffff9497));
    EXPECT_EQ (lf.findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xffff9497));

    // Loads go into the browser's layer only, so layer A stays unset.
    ListClicks::click (banks(), 2);
    EXPECT_EQ (selectedName (1), "Strata Bass");
    EXPECT_FALSE (manager->getSelectedBank (0).isValid());

    // Down moves the current row; Return loads it.
    banks().keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_TRUE (banks().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (selectedName (1), "Strata Strings");

    const auto marks = [this] (int row)
    {
        // Refreshes the row components so the marks reflect the current selections. The
        // dynamic_cast relies on the row having a component, which is only the case while it is
        // shown.
        banks().updateContent();
        auto* component = dynamic_cast<Lyrn2_BankBrowser_FilteredList::RowComponent*> (banks().getComponentForRowNumber (row));
        juce::String shown;
        for (int layer = 0; layer < 2; ++layer)
        {
            auto& mark = component->getMark (layer);
            shown << (layer == 0 ? "A" : " B");
            // Each mark is written as its x position in percent of the row width, or "-" when
            // hidden. When both layers play the same bank, A's mark moves from 85% to 75%.
            shown << (mark.isVisible() ? "@" + juce::String (juce::roundToInt ((float) mark.getX() * 100.0f / (float) component->getWidth())) : "-");
        }
        return shown;
    };

    // Rows 2 Strata Bass, 3 Strata Strings (on B), 4 Vellum Choir; A alone takes B's place.
    select ("Vellum Choir", 0);
    EXPECT_EQ (marks (2), "A- B-");
    EXPECT_EQ (marks (3), "A- B@85");
    EXPECT_EQ (marks (4), "A@85 B-");

    select ("Vellum Choir", 1);
    EXPECT_EQ (marks (3), "A- B-");
    EXPECT_EQ (marks (4), "A@75 B@85");
    lyrntest::expectNoMissingAssets (assets);
}

TEST_F (BankBrowser, ABankThatCannotLoadShowsTheErrorAlertAndKeepsTheSelection)
{
    using lyrntest::ListClicks;
    // A copy of Strata Bass whose path points nowhere, so selecting it fails to load.
    auto ghost = libraryBank ("Strata Bass").createCopy();
    ghost.setProperty ("display-name", "A Ghost", nullptr).setProperty ("path", "Nowhere/Ghost", nullptr);
    juce::ValueTree tree ("bank", {}, { ghost, libraryBank ("Vellum Choir").createCopy() });
    // Replaces the list's rows with just these two banks, so row 0 is the ghost and row 1 is
    // Vellum Choir.
    banks().setBankTree (tree);

    ListClicks::click (banks(), 1);
    ASSERT_EQ (selectedName (0), "Vellum Choir");
    ListClicks::click (banks(), 0);
    lyrntest::pumpMessages();

    // The failed load reports exactly one error. The ghost's row stays highlighted, but layer A
    // keeps the last bank that did load.
    EXPECT_EQ (events.errors.load(), 1);
    ASSERT_NE (alerts->getNewestAlert(), nullptr);
    EXPECT_EQ (alerts->getNewestAlert()->getTitle(), "Error!");
    EXPECT_TRUE (banks().isRowSelected (0));
    EXPECT_EQ (selectedName (0), "Vellum Choir");
}

// JUCE runs a chosen item's action a turn after the menu has closed; the
// panel may have gone with its editor meanwhile.
TEST_F (BankBrowser, ALoadChosenFromThePopupAfterThePanelHasGoneLoadsNothing)
{
    lyrntest::ListClicks::click (banks(), 2);
    ASSERT_EQ (selectedName (0), "Strata Bass");
    // Moves the current row to Strata Strings before the popup's action is taken.
    banks().keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    std::function<void()> action;
    for (juce::PopupMenu::MenuItemIterator items (banks().getPopup()); items.next();)
        if (items.getItem().text == "Load to both")
            action = items.getItem().action;

    ASSERT_TRUE (action != nullptr);
    browser.reset();
    // The action runs a message-loop turn later, after the browser has been destroyed. Neither
    // layer may change, so A keeps Strata Bass and B stays unset.
    juce::MessageManager::callAsync (action);
    lyrntest::pumpMessages();
    EXPECT_EQ (selectedName (0), "Strata Bass");
    EXPECT_FALSE (manager->getSelectedBank (1).isValid());
}

// The popup loads the bank it was opened on, whatever row is current by the
// time an item is chosen.
TEST_F (BankBrowser, ThePopupLoadsTheBankItWasOpenedOn)
{
    BrowserPopupMenu* shown = nullptr;
    // While this replacement exists, showing a popup only records the menu; no item is run until
    // the test runs one.
    BrowserPopupMenu::ScopedReplacement menus ([&shown] (BrowserPopupMenu& menu, std::function<void (int)>) { shown = &menu; });
    // Right-clicking row 2 (Strata Bass) opens the popup on that bank without loading anything.
    lyrntest::ListClicks::click (banks(), 2, lyrntest::ListClicks::right());
    ASSERT_EQ (shown, &banks().getPopup());
    EXPECT_FALSE (manager->getSelectedBank (0).isValid()) << "the menu's click loads nothing";

    // Moves the current row on to Strata Strings; the popup must still act on Strata Bass.
    banks().keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    for (juce::PopupMenu::MenuItemIterator items (*shown); items.next();)
        if (items.getItem().text == "Load to A")
            items.getItem().action();

    EXPECT_EQ (selectedName (0), "Strata Bass");
    EXPECT_FALSE (manager->getSelectedBank (1).isValid());
}
