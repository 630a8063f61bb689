/*
 * Tests the folder list that adds collections, over real folders under the data root. The fixture
 * builds four folders and a list whose popup only counts how often it shows. The tests check row
 * height against the font scale and which items a right click or Ctrl click builds. Items are
 * found by text in the list's popup and their actions run directly, so revealing, counting and
 * removal are tested without a menu window.
 */
#include "browser/gui/AddCollectionListBox.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "core/DataFolders.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "tests/gui/support/FontScaleFixture.h"
#include "tests/gui/support/ListClicks.h"
#include "tests/gui/support/RecordingOpener.h"
#include "tests/support/MessagePump.h"

/** A folder list whose popup only counts how often it would show. */
struct PopupCountingFolderList : AddCollectionListBox
{
    using AddCollectionListBox::AddCollectionListBox;
    // Counting instead of showing means the built menu is read through getPopup() and no popup
    // window opens.
    void showPopup() override { ++popupsShown; }
    int popupsShown = 0;
};

/** The folder list over four folders of the test's data root (Factory and
    User rows, the library and one extra folder holding three patches). */
class DirectoryListBox : public lyrntest::FontScaleFixture
{
protected:
    void SetUp() override
    {
        for (const auto* name : { "Factory", "User", "Library", "Extra" })
        {
            folders.add (root.getChildFile (name));
            folders.getLast().createDirectory();
        }

        // Only folders[3] gets files, and the count test expects three of these four.
        for (const auto* name : { "a.xml", "b.xml", "Sub/c.xml", "notes.txt" })
            folders[3].getChildFile (name).create();

        owner.setLookAndFeel (&lf);
        owner.setSize (1000, 700);
        owner.setVisible (true);
        owner.addAndMakeVisible (list);
        // Only the first three rows get names, and of the rows clicked here only row 3 offers
        // Remove.
        list.rowNames = { "Factory Directory", "User Directory", "Library Directory" };
        list.setBounds (0, 0, 700, 560);
        list.updateContent();
    }

    void TearDown() override
    {
        alerts.reset();
        owner.setLookAndFeel (nullptr);
        lyrntest::FontScaleFixture::TearDown();
    }

    juce::PopupMenu::Item* item (const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator items (list.getPopup()); items.next();)
            if (items.getItem().text == text)
                return &items.getItem();
        return nullptr;
    }

    juce::StringArray itemTexts()
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator items (list.getPopup()); items.next();)
            texts.add (items.getItem().text);
        return texts;
    }

    const juce::File root = juce::File (corvane::getDataRoot());
    juce::Array<juce::File> folders;
    KvJuce_UPB_LookAndFeel lf { std::make_unique<UPB_StyleSheet>() };
    juce::Component owner;
    std::unique_ptr<KvJuce_UPB_AlertManager> alerts = std::make_unique<KvJuce_UPB_AlertManager> (&owner);
    KvJuce_BackgroundWork keeper; // the library's, which the count runs on
    // Declared last, so folders, alerts and keeper are all built before the list that takes them.
    PopupCountingFolderList list { folders, *alerts, keeper };
};

TEST_F (DirectoryListBox, RowsAreTwiceATagRowHighAtEveryFontScale)
{
    for (const float scale : { 1.0f, 1.1f, 1.3f, 1.5f })
    {
        SCOPED_TRACE (scale);
        browserFontScale = scale;
        // Called directly so the new scale takes effect without waiting on the message loop.
        list.handleAsyncUpdate();
        // The height is twice the truncated 35 * scale: at 1.1, 38.5 truncates to 38, giving 76.
        EXPECT_EQ (list.getRowHeight(), 2 * (int) (35.0f * scale));
    }
}

TEST_F (DirectoryListBox, ThePopupOffersRemoveOnExtraRowsShowsFoldersAndCountsPatchFiles)
{
    using lyrntest::ListClicks;
    lyrntest::RecordingOpener opener;

    ListClicks::click (list, 1, ListClicks::right());
    EXPECT_EQ (list.popupsShown, 1);
    EXPECT_EQ (itemTexts(), juce::StringArray ("Show Folder", "No. of Files"));
    item ("Show Folder")->action();
    EXPECT_EQ (opener.revealed, juce::Array<juce::File> { folders[1] });

    ListClicks::click (list, 0); // a plain click shows nothing
    EXPECT_EQ (list.popupsShown, 1);

    ListClicks::click (list, 3, ListClicks::ctrl());
    EXPECT_EQ (itemTexts(), juce::StringArray ("Remove", "Show Folder", "No. of Files"));
    item ("No. of Files")->action();
    // The count finishes asynchronously, so messages are pumped until its alert is the newest.
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return alerts->getNewestAlert() != nullptr
                                                   && alerts->getNewestAlert()->getTitle() == "Compatible Files Found"; }));
    EXPECT_EQ (alerts->getNewestAlert()->getMessage(), "3");
    alerts->getNewestAlert()->getButton (0).triggerClick();
    lyrntest::pumpMessages();

    item ("Remove")->action();
    // Remove shrinks the fixture's own array from four folders to three, because the list was
    // built over it.
    EXPECT_EQ (folders.size(), 3);

    // An emptied row, or a folder that has gone, shows nothing.
    folders.set (1, juce::File());
    folders[2].deleteRecursively();
    for (const int row : { 1, 2 })
    {
        ListClicks::click (list, row, ListClicks::right());
        item ("Show Folder")->action();
    }
    // Only the earlier reveal of folders[1] is recorded; the empty File and the deleted folder add
    // none.
    EXPECT_EQ (opener.revealed.size(), 1);
}
