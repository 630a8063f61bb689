// A new user's first visit to the patch browser, through the whole editor:
// narrow the library column by column with AND and OR, search, sort, load a
// patch and measure that it sounds different, step with the header's arrows
// and MIDI "NextPatch", Save As into a new folder and add it, and read both
// layers' banks in the patch info.

#include "core/GuiAssetSource.h"
#include "editor/Lyrn2AudioProcessorEditor.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/gui/support/ListClicks.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/PhraseRender.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScriptedFileChooser.h"

using lyrntest::ListClicks;

struct DisplayPatchBrowserFirstUse : lyrntest::PatchFixture
{
    DisplayPatchBrowserFirstUse()
    {
        userFolder().createDirectory();
        processor->prepareToPlay (lyrntest::PhraseRender::sampleRate, lyrntest::PhraseRender::blockSize);
    }

    // Its column menus are real popup windows.
    void SetUp() override
    {
        if (! lyrntest::DesktopInput::haveDisplay())
            GTEST_SKIP() << "no X display";
    }

    ~DisplayPatchBrowserFirstUse() override
    {
        editor.reset();
        processor->releaseResources();
    }

    Lyrn2_PluginHeaderComponent& header() { return editor->getContainer().getFrame().getHeader(); }
    Lyrn2_PatchBrowser& browser()         { return editor->getContainer().getGUI().getPatchBrowser(); }
    KvJuce_UPB_PatchLibrary& view()       { return browser().getLibraryView(); }
    KvJuce_UniversalPatchManager& patches() { return processor->getPatchManager(); }

    /** A click as the button gets it from the mouse: the action follows asynchronously. */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        lyrntest::pumpMessages();
    }

    /** A click on the row of this text, after the list has drawn its rows; with ctrl it adds or takes out. */
    void click (KvJuce_UPB_List& list, const juce::String& text, bool ctrl = false)
    {
        lyrntest::pumpMessages();
        const auto row = list.rows.indexOf (list.rows.getChildWithName (text));
        ASSERT_GE (row, 0) << text << " is not listed";
        list.scrollToEnsureRowIsOnscreen (row);
        ListClicks::click (list, row, ctrl ? ListClicks::ctrl() : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        lyrntest::pumpMessages();
    }

    juce::String column()
    {
        juce::StringArray names;

        for (const auto& row : view().patchList.rows)
            names.add (row.getType().toString());

        return names.joinIntoString (", ");
    }

    void waitForBanks()
    {
        ASSERT_TRUE (lyrntest::pumpUntil ([this] { return processor->getBankManager().getNumPendingJobs() == 0; }));
        lyrntest::pumpMessages();
    }

    /** A phrase rendered now, with the tails of earlier notes gone. */
    std::vector<float> phrase()
    {
        lyrntest::PhraseRender::settle (*processor);
        return lyrntest::PhraseRender::render (*processor);
    }

    GuiAssetSource assets { lyrntest::GuiContainer::file().getFullPathName() };
    GuiAssetSource::ScopedInstance scopedAssets { assets };
    lyrntest::ScriptedFileChooser chooser;
    NativeBrowserFileChooser::ScopedReplacement scripted { chooser };
    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
    std::unique_ptr<Lyrn2AudioProcessorEditor> editor = std::make_unique<Lyrn2AudioProcessorEditor> (*processor);
};

TEST_F (DisplayPatchBrowserFirstUse, NarrowSearchSortLoadStepSaveAsAndReadTheBanks)
{
    waitForBanks();
    const auto startPatch = patches().getCurrentPatchName();
    const auto before = phrase();

    click (header().getBrowseButton());
    ASSERT_TRUE (browser().isVisible());

    // Narrow: two collections, then two types in OR and in AND, then a timbre.
    click (view().collectionList, "Factory");
    click (view().collectionList, "Voices", true);
    // A Ctrl-click on a collection also opens the column's menu: the user closes it.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), true);
    lyrntest::pumpMessages();
    click (view().typesList, "Sustained");
    click (view().typesList, "Layered", true);
    EXPECT_EQ (column(), "Strata Bright Section, Strata Low Ensemble") << "OR: either type";
    click (view().typesAndOrButton);
    EXPECT_EQ (view().typesAndOrButton.getButtonText(), "AND");
    EXPECT_EQ (column(), "Strata Bright Section") << "AND: both types";
    click (view().typesAndOrButton);
    click (view().timbresList, "Dark");
    EXPECT_EQ (column(), "Strata Low Ensemble");
    click (view().timbresAndOrButton);
    click (view().timbresList, "Warm", true);
    EXPECT_EQ (column(), "Strata Low Ensemble") << "AND: dark and warm";

    // Search within the collections, then across the library; sort Z - A.
    click (view().collectionList, "ALL");
    view().patchHeader.searchBar.setText ("strings", true);
    lyrntest::pumpMessages();
    EXPECT_EQ (column(), "Dusk Worn Strings");
    view().patchHeader.searchBar.setText ("~S", true);
    lyrntest::pumpMessages();
    const auto searched = column();
    ASSERT_TRUE (searched.contains ("Strata Low Ensemble")) << searched;

    for (juce::PopupMenu::MenuItemIterator items (view().sortMenu); items.next();)
        if (items.getItem().text == "Z - A")
            items.getItem().action();

    auto descending = juce::StringArray::fromTokens (searched, ",", "");
    descending.trim();
    descending.sortNatural();
    std::reverse (descending.begin(), descending.end());
    EXPECT_EQ (column(), descending.joinIntoString (", "));

    // Load a patch from the column: it sounds different.
    const auto target = startPatch == "Strata Low Ensemble" ? juce::String ("Dusk Worn Strings") : juce::String ("Strata Low Ensemble");
    click (view().patchList, target);
    EXPECT_EQ (patches().getCurrentPatchName(), target);
    waitForBanks();
    const auto after = phrase();
    const auto rmsBefore = lyrntest::PhraseRender::rms (before), rmsAfter = lyrntest::PhraseRender::rms (after);
    SCOPED_TRACE ("RMS " + juce::String (rmsBefore) + " -> " + juce::String (rmsAfter));
    EXPECT_GT (rmsAfter, 0.0);
    EXPECT_GT (lyrntest::PhraseRender::largestBandChange (before, after), 1.0) << "dB in some octave band";

    // The header's arrows and MIDI "NextPatch" walk the column as shown.
    const auto row = [this] (int offset)
    {
        const auto& rows = view().patchList.rows;
        return rows.getChild (rows.indexOf (rows.getChildWithName (patches().getCurrentPatchName())) + offset).getType().toString();
    };
    const auto next = row (1);
    ASSERT_TRUE (next.isNotEmpty());
    click (header().getNextButton());
    EXPECT_EQ (patches().getCurrentPatchName(), next);
    const auto afterNext = row (1);
    ASSERT_TRUE (afterNext.isNotEmpty());
    ASSERT_TRUE (processor->getMidiCCManager().performAction ("NextPatch", 1.0f));
    EXPECT_EQ (patches().getCurrentPatchName(), afterNext);
    click (header().getPreviousButton());
    EXPECT_EQ (patches().getCurrentPatchName(), next);
    waitForBanks();

    // Save As into a new folder, and add the folder when asked.
    const auto folder = root.folder.getChildFile ("My Folder");
    ASSERT_TRUE (folder.createDirectory());
    click (header().getSaveButton());
    ASSERT_TRUE (browser().isSaveMenuVisible());
    EXPECT_FALSE (browser().getInfoDisplay().isVisible());
    click (browser().getBottomBar().saveButton);
    ASSERT_EQ (chooser.asked.size(), 1u);
    chooser.answer (folder.getChildFile ("My Pad.xml"));
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return chooser.answered > 0; }));
    lyrntest::pumpMessages();
    EXPECT_TRUE (folder.getChildFile ("My Pad.xml").existsAsFile());

    auto* question = browser().getAlertManager().getNewestAlert();
    ASSERT_NE (question, nullptr);
    EXPECT_TRUE (question->getMessage().startsWith ("Could not find the directory for your newly saved patch.")) << question->getMessage();
    click (question->getButton (0));
    EXPECT_TRUE (patches().getDirectoryList().contains (folder));
    ASSERT_TRUE (lyrntest::pumpUntil ([this] { return ! view().refreshTask.isBusy(); }, 20000));
    lyrntest::pumpMessages();
    EXPECT_TRUE (patches().getLibraryTree().getChildWithProperty ("name", "My Pad").isValid());
    view().patchHeader.searchBar.setText ("~my pad", true);
    lyrntest::pumpMessages();
    EXPECT_EQ (column(), "My Pad");

    // The patch info names both layers' banks.
    click (header().getBrowseButton());
    if (! browser().isVisible())
        click (header().getBrowseButton());
    ASSERT_TRUE (browser().getInfoDisplay().isVisible());
    const auto& banks = processor->getBankManager().getLibrary();
    const auto bankA = banks.getChildWithProperty ("selected-a", true)["display-name"].toString();
    const auto bankB = banks.getChildWithProperty ("selected-b", true)["display-name"].toString();
    ASSERT_TRUE (bankA.isNotEmpty() && bankB.isNotEmpty());
    EXPECT_EQ (browser().getInfoDisplay().layerAValue.getText(), bankA);
    EXPECT_EQ (browser().getInfoDisplay().layerBValue.getText(), bankB);
    lyrntest::expectNoMissingAssets (assets);
}
