/*
 * Tests the browser's tag and collection column: how clicks and keys change the selection, with
 * the "ALL" row at index 0 kept exclusive, how each change is mirrored into the row's ValueTree
 * "selected" property and into an index array stored under the list's key in its shared state
 * tree, plus sorting, the right-click popup, rename validation through the alert manager, and the
 * look-and-feel's row and label painting. The fixture puts the list inside an owner component
 * carrying the browser look-and-feel and flushes the list's pending async update so rows exist
 * before each test. Small helpers turn rows, flags and stored indices into strings so every check
 * is one comparison.
 */
#include "browser/gui/ElidedLabel.h"
#include "browser/gui/InfoLabel.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/KvJuce_UPB_List.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "tests/gui/support/FontScaleFixture.h"
#include "tests/gui/support/ListClicks.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

/** A column whose popup only counts how often it would show. */
struct PopupCountingList : KvJuce_UPB_List
{
    using KvJuce_UPB_List::KvJuce_UPB_List;
    // Right-clicks only bump the counter instead of opening a real menu; getPopup still returns
    // the menu the list built, so its items can be read and run.
    void showPopup() override { ++popupsShown; }
    int popupsShown = 0;
};

namespace
{

/** Records every change of a row's "selected" as "<row>=<0|1>". */
struct SelectedRecorder : juce::ValueTree::Listener
{
    // The listener is attached on construction and detached on destruction, so it only records
    // changes made while it is in scope.
    explicit SelectedRecorder (juce::ValueTree t) : tree (t) { tree.addListener (this); }
    ~SelectedRecorder() override { tree.removeListener (this); }

    // Only "selected" changes are kept, in the order they fire: "ALL=0,a=1" means ALL was cleared
    // before a was set.
    void valueTreePropertyChanged (juce::ValueTree& row, const juce::Identifier& property) override
    {
        if (property == juce::Identifier ("selected"))
            events.add (row.getType().toString() + "=" + ((bool) row[property] ? "1" : "0"));
    }

    juce::ValueTree tree;
    juce::StringArray events;
};

// One character per row in child order; "1000" means only row 0, ALL, is selected.
juce::String rowFlags (const juce::ValueTree& rows)
{
    juce::String flags;
    for (const auto& row : rows)
        flags << ((bool) row["selected"] ? "1" : "0");
    return flags;
}

juce::String rowNames (const juce::ValueTree& rows)
{
    juce::StringArray names;
    for (const auto& row : rows)
        names.add (row.getType().toString());
    return names.joinIntoString (",");
}

// Reads the var array stored in the shared state tree under the list's key; if that property is
// missing or not an array the result is empty. The indices count ALL as 0, so "1,3" stands for
// tags a and c.
juce::String stored (const KvJuce_UPB_List& list)
{
    juce::StringArray indices;
    if (auto* array = (*list.stateTree)[list.stateKey].getArray())
        for (const auto& index : *array)
            indices.add (index.toString());
    return indices.joinIntoString (",");
}

// Only top-level items are searched; the result is null when no item has that text.
juce::PopupMenu::Item* findItem (juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().text == text)
            return &items.getItem();
    return nullptr;
}
} // namespace

/** A tag column with the browser's look, "ALL" and three tags, shown at 300 x 400. */
class BrowserList : public lyrntest::FontScaleFixture
{
protected:
    void SetUp() override
    {
        // The look-and-feel goes on the owner, and the list, having none of its own, takes it from
        // its parent.
        owner.setLookAndFeel (&lf);
        owner.setSize (800, 600);
        owner.setVisible (true);
        owner.addAndMakeVisible (list);
        list.setMultipleSelectionEnabled (true);
        list.setBounds (0, 0, 300, 400);
        list.setItems ({ "a", "b", "c" });
        // Flushing applies the update the list queued for setItems now, so rows exist before any
        // test body runs.
        list.flushPendingUpdate();
    }

    void TearDown() override
    {
        // The alert manager is released while its owner component and the look-and-feel still
        // exist.
        alerts.reset();
        owner.setLookAndFeel (nullptr);
        FontScaleFixture::TearDown();
    }

    // Member order matters: lf is built before owner and alerts before list, because list takes
    // alerts.get() when it is constructed.
    KvJuce_UPB_LookAndFeel lf { std::make_unique<UPB_StyleSheet>() };
    juce::Component owner;
    std::unique_ptr<KvJuce_UPB_AlertManager> alerts = std::make_unique<KvJuce_UPB_AlertManager> (&owner);
    PopupCountingList list { "Cat_VT", std::make_shared<juce::ValueTree> ("GUIProperties"), "catLBState", nullptr, nullptr, alerts.get() };
};

// Each case starts with "ALL" selected; rows are ALL, a, b, c.
TEST_F (BrowserList, ClicksKeepAllExclusiveAndMirrorTheSelectionIntoTheTreeAndTheState)
{
    using lyrntest::ListClicks;
    // A plain click is a left button with no other modifier.
    const auto plain = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    struct Click { int row; juce::ModifierKeys mods; };
    const struct
    {
        const char* what;
        std::vector<Click> before, clicks;
        const char* events;
        const char* flags;
        const char* state;
    } cases[] = {
        { "a click on a tag while ALL is selected", {}, { { 1, plain } }, "ALL=0,a=1", "0100", "1" },
        { "a Ctrl-click on a tag while ALL is selected", {}, { { 1, ListClicks::ctrl() } }, "ALL=0,a=1", "0100", "1" },
        { "a second tag joins by Ctrl-click", { { 1, plain } }, { { 3, ListClicks::ctrl() } }, "c=1", "0101", "1,3" },
        { "Ctrl-clicking away the last tag gives ALL again", { { 2, plain } }, { { 2, ListClicks::ctrl() } }, "b=0,ALL=1", "1000", "0" },
        { "a click on ALL sets row 0 alone", { { 1, plain }, { 2, ListClicks::ctrl() } }, { { 0, plain } },
          "a=0,b=0,ALL=1", "1000", "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case starts from fresh items, and the ASSERT confirms that leaves ALL alone
        // selected.
        list.setItems ({ "a", "b", "c" });
        list.flushPendingUpdate();
        ASSERT_EQ (rowFlags (list.rows), "1000");

        for (const auto& click : c.before)
            ListClicks::click (list, click.row, click.mods);

        // The recorder is created after the "before" clicks so only the clicks under test appear
        // in its events.
        SelectedRecorder recorder (list.rows);

        for (const auto& click : c.clicks)
            ListClicks::click (list, click.row, click.mods);

        EXPECT_EQ (recorder.events.joinIntoString (","), c.events);
        EXPECT_EQ (rowFlags (list.rows), c.flags);
        EXPECT_EQ (stored (list), c.state);
        // initListPopup is never called in this test, so right-click handling cannot count a popup
        // here.
        EXPECT_EQ (list.popupsShown, 0); // no popup was set up
    }
}

TEST_F (BrowserList, SortsNaturallyWithAllFirstAndDropsInitFromItsItems)
{
    // A second column built with only its name; its item list is not filtered, unlike the tag
    // column's.
    PopupCountingList collections ("Col_VT");

    // Sort type 1 gives a, b2, B10: b2 comes before B10 because the numbers compare as 2 < 10 and
    // case does not decide it. Type 2 reverses the tags, and ALL stays first under both.
    for (const auto& c : { std::pair { 1, "ALL,a,b2,B10" }, std::pair { 2, "ALL,B10,b2,a" } })
    {
        SCOPED_TRACE (c.first);
        collections.setItems ({ "b2", "B10", "a" });
        collections.sortRows (c.first);
        EXPECT_EQ (rowNames (collections.rows), c.second);
        EXPECT_EQ (collections.sortType, c.first);
    }

    // A tag column sorts by the tag order, where the instrument lists only "Init".
    list.setItems ({ "Init", "Warm" });
    EXPECT_EQ (rowNames (list.rows), "ALL,Warm");
    EXPECT_EQ (rowFlags (list.rows), "10");
    EXPECT_TRUE (list.isRowSelected (0));
}

TEST_F (BrowserList, PopupShowsOffAllAndRenameTakesOnlyAValidTagName)
{
    using lyrntest::ListClicks;
    list.setItems ({ "Init", "Mine" });
    // addItem appends "Init" after "Mine" rather than sorting it in, giving "ALL,Mine,Init".
    list.addItem ("Init"); // setItems never lists "Init"; addItem does
    // initListPopup lets right-clicks reach showPopup, which the counter then sees.
    list.initListPopup();
    list.flushPendingUpdate();
    ASSERT_EQ (rowNames (list.rows), "ALL,Mine,Init");

    juce::StringArray renames;
    list.onRename = [&] (juce::Identifier newName, juce::Identifier oldName) { renames.add (newName + "<-" + oldName); };

    ListClicks::click (list, 0, ListClicks::right());
    EXPECT_EQ (list.popupsShown, 0) << "never on ALL";

    ListClicks::click (list, 2, ListClicks::right());
    EXPECT_EQ (list.popupsShown, 1);
    EXPECT_FALSE (findItem (list.getPopup(), "Rename")->isEnabled) << "never on Init";

    ListClicks::click (list, 1, ListClicks::right());
    EXPECT_EQ (list.popupsShown, 2);
    ASSERT_TRUE (findItem (list.getPopup(), "Rename")->isEnabled);

    // Each typed text goes through the rename dialog; empty, spaces only and text containing a
    // comma are each refused with a warning, while "New " is accepted with its trailing space
    // kept.
    for (const auto* typed : { "", "   ", "a,b", "New " })
    {
        SCOPED_TRACE (juce::String ("\"") + typed + "\"");
        findItem (list.getPopup(), "Rename")->action();
        auto* alert = alerts->getNewestAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), "RENAME COLLECTION");
        ASSERT_NE (alert->getTextField(), nullptr);
        // Every round opens prefilled with "Mine", because none of the refused names renamed the
        // row.
        EXPECT_EQ (alert->getTextField()->getText(), "Mine");

        alert->getTextField()->setText (typed);
        alert->getButton (0).triggerClick();
        lyrntest::pumpMessages();

        const bool valid = juce::String (typed) == "New ";
        auto* warning = alerts->getNewestAlert();
        // A warning appears exactly when the text is refused; pressing its button clears it so the
        // next round's newest alert is the new rename dialog.
        EXPECT_EQ (warning != nullptr, ! valid);

        if (warning != nullptr)
        {
            EXPECT_EQ (warning->getTitle(), "WARNING");
            EXPECT_EQ (warning->getMessage(), "Invalid text, please use valid characters.");
            warning->getButton (0).triggerClick();
            lyrntest::pumpMessages();
        }
    }

    // onRename ran once, with the new name first and the old one second.
    EXPECT_EQ (renames.joinIntoString ("|"), "New <-Mine");
}

TEST_F (BrowserList, ArrowsStepAndMoveTheFocusButAreAlwaysConsumedAndTheScaleSetsTheSizes)
{
    // Left at column position -1 and right at position 1 are still reported as handled, while
    // Return is not.
    list.columnPosition = -1;
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    list.columnPosition = 1;
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_FALSE (list.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    // Down from ALL selects a ("0100"); up returns to ALL, and selectPrevious at the first row
    // leaves it there, so the stored state is "0".
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (rowFlags (list.rows), "0100");
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    list.selectPrevious (false); // stays on the first row
    EXPECT_EQ (rowFlags (list.rows), "1000");
    EXPECT_EQ (stored (list), "0");

    // The fixture's global font scale only reaches the rows after the async update, so it is
    // triggered and flushed at once.
    browserFontScale = 1.5f;
    list.triggerAsyncUpdate();
    list.flushPendingUpdate();
    EXPECT_EQ (list.getRowHeight(), 52);

    // The scrollbar thickness depends on the width: at 20 pixels it is the look-and-feel's
    // default, at 400 it is 12.
    list.setSize (20, 400);
    EXPECT_EQ (list.getViewport()->getScrollBarThickness(), lf.getDefaultScrollbarWidth());
    list.setSize (400, 400);
    EXPECT_EQ (list.getViewport()->getScrollBarThickness(), 12);
}

// The row drawers' colours with the default sheet: background 0xff2b2b2b
// (odd rows), control 0xff383838 (even rows); lightening maps c to
// 255 - trunc ((255 - c) x 4/7), dimming c to trunc (c x 5/7).
TEST_F (BrowserList, RowDrawersLightenTheSelectedRowAndDimEmptySlots)
{
    // Each drawer paints into a fresh transparent 200 x 40 software image, so one pixel read shows
    // that drawer's fill alone.
    const auto draw = [] (const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        paint (g);
        return image;
    };

    const struct
    {
        const char* what;
        std::function<void (juce::Graphics&)> paint;
        juce::Point<int> at;
        juce::uint32 colour;
    } cases[] = {
        { "odd tag row", [this] (juce::Graphics& g) { lf.drawTagListRow (1, g, 200, 40, {}, false); }, { 5, 5 }, 0xff2b2b2b },
        { "even tag row, selected", [this] (juce::Graphics& g) { lf.drawTagListRow (2, g, 200, 40, {}, true); }, { 5, 5 }, 0xff8e8e8e },
        { "the scroll track at the right edge", [this] (juce::Graphics& g) { lf.drawTagListRow (2, g, 200, 40, {}, false); }, { 199, 5 }, 0xff2b2b2b },
        { "selected patch row", [this] (juce::Graphics& g) { lf.drawPatchListRow (1, g, 200, 40, 170, {}, true); }, { 100, 20 }, 0xffffffff },
        { "selected program-change slot", [this] (juce::Graphics& g) { lf.drawProgramChangeRow (1, g, 200, 40, "Empty", "1", true); }, { 150, 2 }, 0xff868686 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // getARGB includes alpha, so a half-transparent fill would also fail the check.
        EXPECT_EQ (draw (c.paint).getPixelAt (c.at.x, c.at.y).getARGB(), c.colour);
    }
}

// Text stays inside what holds it: a directory row's path ends before the
// strip at the row's end (paths ran into the column divider), a tag pill's
// line, descenders included, stays on its bar (the text sat on the bar's
// bottom edge), and a long save location stays on one line at the label font
// with "..." (JUCE's label broke it over two lines and shrank the font to fit).
TEST_F (BrowserList, TextStaysInsideItsRowPillAndLabel)
{
    const juce::Colour ink (0xffff0000);
    // Pure red is drawn as the ink; the loose thresholds still count anti-aliased edge pixels
    // blended with the background.
    auto isInk = [] (juce::Colour c) { return c.getRed() > 120 && c.getGreen() < 90 && c.getBlue() < 90; };
    const juce::String longText = "Factory Directory|/a/very/long/path/that/goes/on/and/on/past/the/end/of/any/row/it/could/be/given";

    {
        juce::Image image (juce::Image::ARGB, 300, 30, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        lf.drawDirectoryListRow (0, g, 300, 30, longText, false, juce::Colours::blue, ink);
        // stripX is trunc (302 x 0.975) = 294, so columns 291 to 299 must hold no ink.
        const int stripX = (int) (302.0f * 0.975f);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = stripX - 3; x < image.getWidth(); ++x)
                ASSERT_FALSE (isInk (image.getPixelAt (x, y))) << "directory row text at " << x << ", " << y;
    }

    {
        InfoLabel pill;
        pill.setLookAndFeel (&lf);
        pill.setColour (juce::Label::textColourId, ink);
        // A 40-pixel font in a 40-pixel pill gives its descenders every chance to leave the bar.
        pill.setFont (pill.getFont().withHeight (40.0f)); // taller than the bar
        pill.setText ("gypq", juce::dontSendNotification);
        pill.setSize (200, 40);
        juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            pill.paintEntireComponent (g, false);
        }

        bool inked = false;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (isInk (image.getPixelAt (x, y)))
                {
                    inked = true;
                    // With height 40 the bar runs from y = 6 up to, but not including, y = 34, and
                    // every ink pixel must fall within it.
                    ASSERT_GE (y, (int) (0.15f * 40.0f)) << "pill text above its bar at " << x;
                    ASSERT_LT (y, (int) std::ceil (0.85f * 40.0f)) << "pill text below its bar at " << x;
                }
        // Requiring some ink keeps an unpainted pill from passing the bounds check.
        EXPECT_TRUE (inked);
        pill.setLookAndFeel (nullptr);
    }

    {
        ElidedLabel label;
        label.setLookAndFeel (&lf);
        label.setColour (juce::Label::textColourId, ink);
        label.setText ("Save Location: " + longText.fromFirstOccurrenceOf ("|", false, false), juce::dontSendNotification);
        // The label is four font heights tall, so a break onto a second line would have room to
        // show up as ink.
        label.setSize (260, 4 * (int) lf.getLabelFont (label).getHeight());
        juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            label.paintEntireComponent (g, false);
        }

        // top and bottom start out of range; if no ink is found, bottom - top is negative and the
        // first check below fails.
        int top = image.getHeight(), bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (isInk (image.getPixelAt (x, y)))
                    top = juce::jmin (top, y), bottom = juce::jmax (bottom, y);

        const auto fontHeight = lf.getLabelFont (label).getHeight();
        // An ink span below 60% of the font height means the font was shrunk; one above the font
        // height means a second line.
        EXPECT_GE ((float) (bottom - top), 0.6f * fontHeight) << "the text shrank";
        EXPECT_LE ((float) (bottom - top), fontHeight) << "the text took more than one line";
        label.setLookAndFeel (nullptr);
    }
}
