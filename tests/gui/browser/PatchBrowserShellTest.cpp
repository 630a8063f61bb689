// The patch browser shell: its view state outlives it, Save As through the
// chooser, the import report, the initial patch and the program-change view;
// its popups' actions once it has gone.

#include "browser/KvJuce_UPB_CollectionFile.h"
#include "browser/KvJuce_UPB_ProgramChangeSlots.h"
#include "browser/gui/ProgramChangeListRowComponent.h"
#include "editor/ErrorAlertDisplay.h"
#include "tests/gui/browser/PatchBrowserFixture.h"
#include "tests/gui/support/ListClicks.h"
#include "tests/gui/support/RecordingOpener.h"

#include <thread>

struct PatchBrowserShell : lyrntest::PatchBrowserFixture
{
    // This body runs after the base constructor has already opened the browser, so it only makes
    // sure the user folder exists for every test's saves, whether or not opening the browser made
    // it.
    PatchBrowserShell() { userFolder().createDirectory(); }

    /** The save panel's location and the user's answer in the save chooser. */
    void saveAs (const juce::File& location, const juce::File& answer)
    {
        // The save panel is shown first and only then given its location, so doSaveAs reads the
        // location set here.
        browser->showSaveMenu();
        savePanel().saveLocation = location;
        // The counts are taken before doSaveAs. The chooser is answered only if doSaveAs asked it
        // something new, so a save refused before any chooser opens (for example an invalid
        // location) leaves the answer unused.
        const auto asked = chooser.asked.size();
        const auto answered = chooser.answered;
        browser->doSaveAs();

        if (chooser.asked.size() > asked)
        {
            chooser.answer (answer);
            // This waits until the chooser's answered count passes its earlier value, which shows
            // this answer was delivered to the browser.
            lyrntest::pumpUntil ([&] { return chooser.answered > answered; });
        }

        // One more pump lets messages posted after the answer, such as alerts or a refresh, arrive
        // before the caller checks.
        lyrntest::pumpMessages();
    }

    // This folder lies beside the user folder, not inside it. The Save As test expects the browser
    // to offer to add it as a directory after a patch is saved there.
    juce::File outside() const { return root.folder.getChildFile ("F"); }
};

// Selection, search, open save panel and open directories panel all survive replacing the browser,
// because each one is rebuilt by openBrowser on the same processor and manager.
TEST_F (PatchBrowserShell, ABrowserRebuiltOnTheSameManagerReopensWhereTheLastLeftOff)
{
    // Collection row 1 is marked and the search text "~a" is typed before the save panel is shown,
    // so the reopened browser has three kinds of state to restore.
    view().collectionList.selectAndMark (1, true);
    view().patchHeader.searchBar.setText ("~a", true);
    lyrntest::pumpMessages();
    browser->showSaveMenu();
    // The row text is read before reopening, so the later check compares the same collection and
    // not just the same index.
    const auto collection = view().collectionList.getRowText (1);

    openBrowser();
    EXPECT_TRUE (savePanel().isVisible());
    EXPECT_TRUE (bar().saveButton.isVisible());
    EXPECT_FALSE (browser->getInfoDisplay().isVisible());
    EXPECT_EQ (view().patchHeader.searchBar.getText(), "a") << "the stored search is the word without the tilde";
    EXPECT_TRUE (view().collectionList.isRowSelected (1));
    EXPECT_EQ (view().collectionList.getRowText (1), collection);

    // In the second round the save panel is hidden and the directories panel is opened. The
    // reopened browser must then show that panel, with close in the bottom bar and no prev button.
    browser->hideSaveMenu();
    browser->openDirectoriesPanel();
    openBrowser();
    EXPECT_TRUE (browser->getDirectoriesPanel().isVisible());
    EXPECT_FALSE (savePanel().isVisible());
    EXPECT_TRUE (bar().closeButton.isVisible());
    EXPECT_FALSE (bar().prevButton.isVisible());
}

TEST_F (PatchBrowserShell, SaveAsNamesThePatchAfterTheChosenFileAndOffersToAddItsFolder)
{
    ASSERT_TRUE (outside().createDirectory());
    // The save panel starts from the loaded patch: the chooser suggests its name.
    const auto suggested = savePanel().state["name"].toString();
    // The panel's location is the user folder, but the user picks a file in outside(), so the
    // patch lands outside every listed directory.
    saveAs (userFolder(), outside().getChildFile ("My Pad.xml"));

    ASSERT_EQ (chooser.asked.size(), 1u);
    EXPECT_EQ (chooser.lastRequest().title, "Save Patch");
    EXPECT_EQ (chooser.lastRequest().wildcard, "*.xml");
    // In the save location, with the extension the patch file gets.
    EXPECT_EQ (chooser.lastRequest().startAt, userFolder().getChildFile (suggested + ".xml"));

    // The file keeps the chosen name "My Pad.xml". The patch name, the panel name and the save
    // location all follow the chosen file: "My Pad" without its extension, in outside().
    EXPECT_TRUE (outside().getChildFile ("My Pad.xml").existsAsFile());
    EXPECT_EQ (manager().getCurrentPatchName(), "My Pad");
    EXPECT_EQ (savePanel().state["name"].toString(), "My Pad");
    EXPECT_EQ (savePanel().saveLocation, outside());
    EXPECT_EQ (browser->getDirectoriesPanel().getSaveLocationText(), "Save Location: " + outside().getFullPathName());
    EXPECT_FALSE (browser->isSaveMenuVisible());

    auto* question = newestAlert();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getTitle(), "WARNING");
    EXPECT_EQ (question->getMessage(), "Could not find the directory for your newly saved patch. Would you like to add this "
                                       "directory now?\n This process will rescan all patches.");
    EXPECT_EQ (question->getButton (0).getButtonText(), "Yes");
    EXPECT_EQ (question->getButton (1).getButtonText(), "No");

    // Button 0 is "Yes". The folder joins the directory list and a refresh runs; after it, the
    // library finds "My Pad" by name with its path in outside().
    press (*question, 0);
    EXPECT_TRUE (manager().getDirectoryList().contains (outside()));
    ASSERT_TRUE (waitForRefresh());
    const auto entry = manager().getLibraryTree().getChildWithProperty ("name", "My Pad");
    ASSERT_TRUE (entry.isValid());
    EXPECT_EQ (juce::File (entry["path"].toString()).getParentDirectory(), outside());
}

// The patch is written as "<name>.xml" beside the chosen file. The chooser
// warned only about the file it was given; any other file of that name is
// replaced only after the browser's own question.
TEST_F (PatchBrowserShell, SaveAsAsksBeforeReplacingAFileTheChooserDidNotConfirm)
{
    // Where names ignore case (Windows), "Pad.XML" is the file "Pad.xml" the chooser confirmed.
    const bool namesHaveCase = userFolder().getChildFile ("Pad.XML") != userFolder().getChildFile ("Pad.xml");
    // chosen is the file the chooser returns, and written is the "<name>.xml" the save makes.
    // exists pre-writes "earlier" into it, asks says whether the browser's own replace question is
    // expected, and answer is the button pressed (0 Replace, 1 Cancel). For example, "Pad.txt"
    // writes Pad.xml and asks, while "Strings.xml" is the file the chooser itself confirmed, so
    // nothing is asked.
    const struct
    {
        const char* chosen;
        const char* written;
        bool exists, asks;
        int answer;
    } cases[] = {
        { "Strings", "Strings.xml", true, true, 1 },
        { "Strings", "Strings.xml", true, true, 0 },
        { "Pad.XML", "Pad.xml", true, namesHaveCase, 1 },
        { "Pad.txt", "Pad.xml", true, true, 0 },
        { "Strings.xml", "Strings.xml", true, false, 0 },
        { "Fresh", "Fresh.xml", false, false, 0 },
    };

    for (const auto& c : cases)
    {
        // The trace label reads, for example, "Strings, kept" for answer 1 and "Fresh" for a case
        // with no question.
        SCOPED_TRACE (juce::String (c.chosen) + (c.asks ? (c.answer == 0 ? ", replaced" : ", kept") : ""));
        const auto written = userFolder().getChildFile (c.written);
        // The cases share folder and names ("Strings.xml" appears three times), so the previous
        // case's file is removed first.
        written.deleteFile();

        if (c.exists)
        {
            ASSERT_TRUE (written.replaceWithText ("earlier"));
        }

        // The panel count is taken before saving, so exactly one new panel means the replace
        // question was shown.
        const auto panels = numPanels();
        saveAs (userFolder(), userFolder().getChildFile (c.chosen));

        if (c.asks)
        {
            ASSERT_EQ (numPanels(), panels + 1);
            auto* question = newestAlert();
            EXPECT_EQ (question->getTitle(), "WARNING");
            EXPECT_EQ (question->getMessage(), "A file named \"" + juce::String (c.written)
                                                   + "\" already exists in this folder. Do you want to replace it?");
            EXPECT_EQ (question->getButton (0).getButtonText(), "Replace");
            EXPECT_EQ (question->getButton (1).getButtonText(), "Cancel");
            EXPECT_EQ (written.loadFileAsString(), "earlier") << "nothing is written before the answer";
            press (*question, c.answer);
        }

        EXPECT_EQ (numPanels(), panels) << "no other question follows inside the directories";
        // replaced is true when no question was asked or Replace was pressed. For {"Strings",
        // asks, answer 1} it is false: the file still reads "earlier", the save panel stays
        // visible and the patch name is not checked.
        const bool replaced = ! c.asks || c.answer == 0;
        EXPECT_EQ (written.loadFileAsString() != "earlier", replaced);
        EXPECT_EQ (browser->isSaveMenuVisible(), ! replaced) << "a refusal leaves the panel for another choice";

        if (replaced)
        {
            EXPECT_EQ (manager().getCurrentPatchName(), written.getFileNameWithoutExtension());
        }

        const auto chosen = userFolder().getChildFile (c.chosen);
        // The chosen file either is the written one (as with "Strings.xml", or "Pad.XML" where
        // names ignore case) or must not exist; for example, "Pad.txt" must never be created.
        EXPECT_TRUE (chosen == written || ! chosen.exists()) << "only the patch file is written";
    }
}

// What a question or a menu acts on is taken when it opens. Meanwhile a
// program change loads another patch (the browser follows it: the save
// panel's name, the patch column's selection) and the patch column may be
// rebuilt without the row the question was about; the answer still acts on
// what was asked about, and nothing is written before it.
TEST_F (PatchBrowserShell, AnAnswerActsOnWhatItsQuestionOrMenuWasAbout)
{
    // A patch is saved straight into the user folder through savePatchAndRefresh, without the
    // chooser. The ASSERT returns only from this lambda, not from the test.
    const auto saveUserPatch = [this] (const juce::String& name)
    {
        savePanel().state.setProperty ("name", name, nullptr);
        ASSERT_TRUE (browser->savePatchAndRefresh (userFolder().getFullPathName()));
        lyrntest::pumpMessages();
    };
    // Two user patches give the program changes a patch to move to and the menu row a patch to
    // delete.
    saveUserPatch ("Other");
    saveUserPatch ("My Pad");

    const auto patchFile = [] (const juce::String& name) { return userFolder().getChildFile (name + ".xml"); };
    // The parameter is set through its normalised value with host notification; its plain value is
    // read back afterwards as the tune the saved file must hold.
    const auto turnTune = [this] (float normalised) { processor->getValueTreeState().getParameter ("LayerATune")->setValueNotifyingHost (normalised); };
    const auto savedTune = [] (const juce::File& file)
    {
        // The value attribute of the LayerATune child of parameter_data is read from the patch
        // file's XML.
        return (float) readPatch (file).getChildWithName ("parameter_data").getChildWithProperty ("id", "LayerATune")["value"];
    };
    const auto programChange = [this] (const juce::String& name)
    {
        // A program change is imitated by selecting on the manager directly, so the browser only
        // follows it. As in saveUserPatch, a failing ASSERT returns only from this lambda.
        manager().selectPatchByName (name);
        lyrntest::pumpMessages();
        ASSERT_EQ (manager().getCurrentPatchName(), name);
    };
    // Gives the patch column's index of the named row; the disturbing step expects a negative
    // index once the row is filtered out.
    const auto rowOf = [this] (const juce::String& name) { return view().patchList.indexOfRow (name); };

    BrowserPopupMenu* shownMenu = nullptr;
    // While this replacement lives, a browser menu that would be shown is recorded instead, and
    // its result callback is dropped. Its items therefore run only through choose.
    BrowserPopupMenu::ScopedReplacement menus ([&shownMenu] (BrowserPopupMenu& menu, std::function<void (int)>) { shownMenu = &menu; });
    // Runs the action of the first recorded-menu item whose text matches, or fails the test if
    // none does.
    const auto choose = [&shownMenu] (const juce::String& text)
    {
        ASSERT_NE (shownMenu, nullptr);
        for (juce::PopupMenu::MenuItemIterator items (*shownMenu); items.next();)
            if (items.getItem().text == text)
                return items.getItem().action();
        FAIL() << "no item " << text;
    };
    const auto pressYes = [this] { press (*newestAlert(), 0); };

    // Takes a snapshot of every file under folder, recursively, as its path plus its text. The
    // list is sorted so that the order from findChildFiles cannot make two equal snapshots differ.
    const auto contents = [] (const juce::File& folder)
    {
        juce::StringArray texts;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true))
            texts.add (f.getFullPathName() + "\n" + f.loadFileAsString());
        texts.sort (false);
        return texts;
    };
    // The exported collection file is compared before and after every disturbing step, not only in
    // the export row.
    const auto exported = root.folder.getChildFile ("Desktop/Strings.lyr4Col");
    ASSERT_TRUE (exported.getParentDirectory().createDirectory());
    // Rows capture these by reference: open or disturb sets them, and check reads them.
    float tune = 0.0f;
    juce::String otherFile;

    // open makes the question or menu appear, disturb changes what is current, answer responds,
    // and check verifies. asks false means open shows a menu instead of an alert.
    struct Row
    {
        const char* what;
        std::function<void()> open, disturb, answer, check;
        bool asks = true;
    };

    const Row rows[] = {
        { "Save As over a file the chooser did not confirm",
          [&]
          {
              // Strings.xml exists with "earlier", and the chooser answers "Strings" without an
              // extension, so the chooser confirmed no file and the browser must ask.
              ASSERT_TRUE (patchFile ("Strings").replaceWithText ("earlier"));
              turnTune (0.25f);
              // The tune is recorded when the question opens. check expects Strings.xml to hold it
              // even though "Other" was loaded before the answer.
              tune = plainValue (*processor, "LayerATune");
              saveAs (userFolder(), userFolder().getChildFile ("Strings"));
          },
          [&] { programChange ("Other"); otherFile = patchFile ("Other").loadFileAsString(); },
          pressYes,
          [&]
          {
              EXPECT_EQ (readPatch (patchFile ("Strings")).getChildWithName ("metadata")["name"].toString(), "Strings");
              EXPECT_NEAR (savedTune (patchFile ("Strings")), tune, 1.0e-4f);
              EXPECT_EQ (patchFile ("Other").loadFileAsString(), otherFile);
              // After Yes, Strings is current again, although disturb loaded Other meanwhile.
              EXPECT_EQ (manager().getCurrentPatchName(), "Strings");
          } },
        { "quick save's question",
          [&]
          {
              programChange ("My Pad");
              // With this property true, the row expects doQuickSave to open a question rather
              // than save at once.
              manager().getUPBProps()->getChildWithName ("QsConfimationState").setProperty ("state", true, nullptr);
              turnTune (0.35f);
              tune = plainValue (*processor, "LayerATune");
              browser->doQuickSave();
          },
          [&] { programChange ("Other"); otherFile = patchFile ("Other").loadFileAsString(); },
          pressYes,
          [&]
          {
              EXPECT_NEAR (savedTune (patchFile ("My Pad")), tune, 1.0e-4f);
              EXPECT_EQ (readPatch (patchFile ("My Pad")).getChildWithName ("metadata")["name"].toString(), "My Pad");
              EXPECT_EQ (patchFile ("Other").loadFileAsString(), otherFile);
          } },
        { "a collection exported over a file the chooser did not confirm",
          [&]
          {
              ASSERT_TRUE (exported.replaceWithText ("earlier"));
              // The export chooser is answered with "Strings.v2". check expects the collection
              // named "Strings" to be written over the existing Strings.lyr4Col, and Strings.v2
              // never to be made.
              view().collectionList.onExport ("Voices");
              const auto answered = chooser.answered;
              chooser.answer (exported.getSiblingFile ("Strings.v2"));
              ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered > answered; }));
          },
          [&] { programChange ("My Pad"); },
          pressYes,
          [&]
          {
              const auto collection = KvJuce_UPB_CollectionFile::read (exported);
              EXPECT_EQ (collection["name"].toString(), "Strings");
              // The written collection must have one child for each name entryNames lists for
              // "Voices".
              EXPECT_EQ (collection.getNumChildren(), KvJuce_UPB_CollectionFile::entryNames (manager().getLibraryTree(), "Voices").size());
              EXPECT_FALSE (exported.getSiblingFile ("Strings.v2").exists());
          } },
        { "a patch dropped on an assigned slot, its row gone before the answer",
          [&]
          {
              // The view is toggled and the content updated so that slot row components exist.
              // Slot 0 gets Init, so the drop lands on an assigned slot and a question is
              // expected.
              browser->toggleProgramChangeView();
              view().progChangeList.updateContent();
              auto slots = manager().getUPBProps()->getChildWithName (KvJuce_UPB_ProgramChangeSlots::treeType);
              KvJuce_UPB_ProgramChangeSlots::assign (slots, 0, { "Init", "" });
              view().patchList.scrollToEnsureRowIsOnscreen (rowOf ("My Pad"));
              auto* source = view().patchList.getComponentForRowNumber (rowOf ("My Pad"));
              auto* slot = dynamic_cast<ProgramChangeListRowComponent*> (view().progChangeList.getComponentForRowNumber (0));
              ASSERT_NE (source, nullptr);
              ASSERT_NE (slot, nullptr);
              // The drag description "ProgramChange" comes from My Pad's patch row component.
              slot->itemDropped ({ "ProgramChange", source, {} });
          },
          [&]
          {
              programChange ("Other");
              // Filtering the search to "Other" rebuilds the patch column without My Pad's row;
              // the negative index confirms the row is gone.
              view().patchHeader.searchBar.setText ("Other", true);
              lyrntest::pumpMessages();
              EXPECT_LT (rowOf ("My Pad"), 0);
          },
          pressYes,
          [&]
          {
              // Slot 0 gets My Pad and its file path although its row vanished, so the dropped
              // patch was taken at the drop.
              const auto slot = manager().getUPBProps()->getChildWithName (KvJuce_UPB_ProgramChangeSlots::treeType).getChild (0);
              EXPECT_EQ (slot["assigned_patch"].toString(), "My Pad");
              EXPECT_EQ (slot["path"].toString(), patchFile ("My Pad").getFullPathName());
              // The search and the view are restored so that the next row starts from the normal
              // patch column.
              view().patchHeader.searchBar.setText ({}, true);
              browser->toggleProgramChangeView();
              lyrntest::pumpMessages();
          } },
        { "\"Delete Patch\" from the menu of another row than the one selected at the choice",
          [&]
          {
              view().patchList.scrollToEnsureRowIsOnscreen (rowOf ("My Pad"));
              // The right click records My Pad's menu. disturb then loads Other, so choosing
              // Delete Patch must still delete My Pad and keep Other.
              lyrntest::ListClicks::click (view().patchList, rowOf ("My Pad"), lyrntest::ListClicks::right());
              lyrntest::pumpMessages();
          },
          [&] { programChange ("Other"); },
          [&] { choose ("Delete Patch"); lyrntest::pumpMessages(); },
          [&]
          {
              EXPECT_FALSE (patchFile ("My Pad").exists());
              EXPECT_FALSE (manager().getLibraryTree().getChildWithProperty ("name", "My Pad").isValid());
              EXPECT_TRUE (patchFile ("Other").existsAsFile());
              EXPECT_TRUE (manager().getLibraryTree().getChildWithProperty ("name", "Other").isValid());
          },
          false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto panels = numPanels();
        // This is reset per row, so a menu recorded by an earlier row is not taken as this row's
        // opening.
        shownMenu = nullptr;
        row.open();
        lyrntest::pumpMessages();

        // Each row goes on without the one before it having asked.
        const bool opened = row.asks ? numPanels() == panels + 1 : shownMenu != nullptr;
        EXPECT_TRUE (opened);

        // A row that failed to open is skipped, so its disturb and answer never act on a missing
        // question.
        if (! opened)
            continue;

        // These snapshots are taken after open and before disturb, so they show that neither
        // disturbing nor waiting writes anything.
        const auto user = contents (userFolder());
        const auto exportedBefore = exported.loadFileAsString();
        row.disturb();
        EXPECT_EQ (contents (userFolder()), user) << "nothing written before the answer";
        EXPECT_EQ (exported.loadFileAsString(), exportedBefore);

        row.answer();
        lyrntest::pumpMessages();
        // The panel count is back to its value before open, which shows the question closed and no
        // further question followed the answer.
        EXPECT_EQ (numPanels(), panels);
        row.check();
    }
}

// Every menu of the browser's lists acts on the row it was opened on, not on
// what is selected, or shown in its place, by the time an item is chosen.
TEST_F (PatchBrowserShell, AMenusItemActsOnTheRowItWasOpenedOn)
{
    BrowserPopupMenu* shownMenu = nullptr;
    // Menus are recorded the same way as in the previous test, so each item runs only when a row
    // chooses it.
    BrowserPopupMenu::ScopedReplacement menus ([&shownMenu] (BrowserPopupMenu& menu, std::function<void (int)>) { shownMenu = &menu; });
    const auto choose = [&shownMenu] (const juce::String& text)
    {
        ASSERT_NE (shownMenu, nullptr);
        for (juce::PopupMenu::MenuItemIterator items (*shownMenu); items.next();)
            if (items.getItem().text == text)
                return items.getItem().action();
        FAIL() << "no item " << text;
    };

    auto& collections = view().collectionList;
    // Scans the collection tree rows by text and gives -1 when no row has that name.
    const auto collectionRow = [&collections] (const juce::String& name)
    {
        for (int i = 0; i < collections.getNumRowsInTree(); ++i)
            if (collections.getRowText (i) == name)
                return i;
        return -1;
    };
    juce::StringArray renamed;
    // Each rename the column reports is recorded as "old>new", so check can see which collection
    // was renamed.
    collections.onRename = [&renamed] (juce::Identifier newName, juce::Identifier oldName) { renamed.add (oldName + ">" + newName); };

    auto slots = manager().getUPBProps()->getChildWithName (KvJuce_UPB_ProgramChangeSlots::treeType);
    // This is a reference to the manager's live list, so the insertion in disturb and the removal
    // by the menu both show in it.
    auto& folders = manager().getDirectoryList();
    // Both folders are created so that addDirectory and the late insertion work with real folders.
    const auto extra = root.folder.getChildFile ("Extra"), later = root.folder.getChildFile ("Later");
    extra.createDirectory();
    later.createDirectory();

    struct Row
    {
        const char* what;
        std::function<void()> open, disturb, choice, check;
    };

    const Row rows[] = {
        { "the collection column's Export",
          [&] { lyrntest::ListClicks::click (collections, collectionRow ("Voices"), lyrntest::ListClicks::right()); },
          [&] { collections.selectAndMark (0, true); },
          [&] { choose ("Export"); },
          [&]
          {
              // The chooser title must name Voices, not collection row 0 that disturb selected.
              // Cancelling leaves the chooser closed for the next row.
              EXPECT_EQ (chooser.lastRequest().title, "Export your collection: Voices");
              chooser.cancel();
          } },
        { "the collection column's Rename",
          [&] { lyrntest::ListClicks::click (collections, collectionRow ("Voices"), lyrntest::ListClicks::right()); },
          [&] { collections.selectAndMark (0, true); },
          [&]
          {
              choose ("Rename");
              // The selection changes again while the rename question is open. The text field
              // still holds "Voices", and confirming "Choirs" must report Voices>Choirs.
              collections.selectAndMark (1, true); // while the question is open too
              ASSERT_NE (newestAlert(), nullptr);
              ASSERT_NE (newestAlert()->getTextField(), nullptr);
              EXPECT_EQ (newestAlert()->getTextField()->getText(), "Voices");
              newestAlert()->getTextField()->setText ("Choirs");
              press (*newestAlert(), 0);
          },
          [&] { EXPECT_EQ (renamed, juce::StringArray ("Voices>Choirs")); } },
        { "a slot's Clear",
          [&]
          {
              browser->toggleProgramChangeView();
              // Slots 3 and 100 both hold Init. The menu is opened on row 3, and scrolling to 100
              // then reuses that row's component.
              KvJuce_UPB_ProgramChangeSlots::assign (slots, 3, { "Init", "" });
              KvJuce_UPB_ProgramChangeSlots::assign (slots, 100, { "Init", "" });
              view().progChangeList.updateContent();
              lyrntest::ListClicks::click (view().progChangeList, 3, lyrntest::ListClicks::right());
          },
          [&]
          {
              // The list box shows other slots with the same row components.
              view().progChangeList.scrollToEnsureRowIsOnscreen (100);
              lyrntest::pumpMessages();
          },
          [&] { choose ("Clear"); },
          [&]
          {
              // Only slot 3 is cleared to "Empty"; slot 100, now shown by the same component,
              // keeps Init.
              EXPECT_EQ (slots.getChild (3)["assigned_patch"].toString(), "Empty");
              EXPECT_EQ (slots.getChild (100)["assigned_patch"].toString(), "Init");
              browser->toggleProgramChangeView();
          } },
        { "a directory's Remove",
          [&]
          {
              browser->openDirectoriesPanel();
              browser->getDirectoriesPanel().addDirectory (extra);
              browser->getDirectoriesPanel().directoryList.updateContent();
              // The right click uses Extra's current index, after the list content was updated so
              // that a row exists for it.
              lyrntest::ListClicks::click (browser->getDirectoriesPanel().directoryList, folders.indexOf (extra), lyrntest::ListClicks::right());
          },
          [&]
          {
              // A folder the add chooser answered late takes the row's place.
              folders.insert (folders.indexOf (extra), later);
          },
          [&] { choose ("Remove"); },
          [&]
          {
              EXPECT_FALSE (folders.contains (extra));
              EXPECT_TRUE (folders.contains (later));
          } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        shownMenu = nullptr;
        row.open();
        lyrntest::pumpMessages();
        // A row whose menu was not recorded stops the whole test here, since choose would
        // otherwise have nothing to act on.
        ASSERT_NE (shownMenu, nullptr);
        row.disturb();
        row.choice();
        lyrntest::pumpMessages();
        row.check();
    }
}

TEST_F (PatchBrowserShell, ASaveInsideTheDirectoriesAsksNothingAndAMissingLocationSavesNothing)
{
    // Saving inside a listed directory writes the file and opens no panel, with no offer to add a
    // directory.
    saveAs (userFolder(), userFolder().getChildFile ("Inside.xml"));
    EXPECT_TRUE (userFolder().getChildFile ("Inside.xml").existsAsFile());
    EXPECT_EQ (numPanels(), 0);

    // The location "gone" does not exist, so the save is refused with an alert. The chooser count
    // stays at the one request from the first save.
    saveAs (root.folder.getChildFile ("gone"), outside().getChildFile ("Never.xml"));
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getTitle(), "WARNING");
    EXPECT_EQ (newestAlert()->getMessage(), "Invalid save location!");
    EXPECT_EQ (chooser.asked.size(), 1u) << "no chooser for a location that does not exist";
    EXPECT_FALSE (outside().getChildFile ("Never.xml").exists());
}

TEST_F (PatchBrowserShell, AFailedWriteShowsTheChannelsOneAlertAndChangesNothingElse)
{
    // The display turns each message on the manager's error channel into an ERROR alert through
    // the browser's alert manager, for as long as it lives.
    corvane::gui::ErrorAlertDisplay errors (manager().getErrorChannel(), [this] (const juce::String& message)
    {
        browser->getAlertManager().createAndShowAlert ({}, "ERROR", message, "OK", "", "", false, false);
    });
    // Anything already queued is handled first, so the panel count starts from zero.
    lyrntest::pumpMessages();
    ASSERT_EQ (numPanels(), 0);

    // A file where the folder should be: no write can succeed, not even as root.
    const auto blocker = root.folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    view().collectionList.selectAndMark (1, true);
    // The library and the collection selection are copied before the failing save, so both can be
    // compared afterwards.
    const auto library = manager().getLibraryTree().createCopy();
    const auto selections = properties()["colLBState"];

    // The chosen file lies inside a plain file, so its folder cannot exist and the write fails.
    saveAs (userFolder(), blocker.getChildFile ("My Pad.xml"));

    // Exactly one panel appears: the error channel's alert, with no add-directory or replace
    // question beside it.
    EXPECT_EQ (numPanels(), 1);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getTitle(), "ERROR");
    EXPECT_TRUE (manager().getLibraryTree().isEquivalentTo (library));
    EXPECT_EQ (properties()["colLBState"], selections);
    EXPECT_TRUE (browser->isSaveMenuVisible()) << "the save panel stays for another try";
    EXPECT_TRUE (savePanel().isVisible());
}

TEST_F (PatchBrowserShell, TheImportReportReadsAsWritten)
{
    // Each case gives the imported, invalid and duplicate counts with the title and message
    // expected. For example, 0, 2 and 1 give a WARNING listing both problem counts, while 3, 0 and
    // 0 give SUCCESS.
    const struct
    {
        int imported, invalid, duplicates;
        const char* title;
        const char* message;
    } cases[] = {
        { 0, 2, 1, "WARNING",
          "No valid patches found.\n2 invalid patches found.\n1 duplicate patches found.\nInvalid and Duplicate patches have not been imported." },
        { 3, 0, 0, "SUCCESS", "Imported 3 patches.\n" },
        { 0, 0, 0, "WARNING", "No valid patches found.\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        browser->showImportAlert (c.imported, c.invalid, c.duplicates);
        auto* alert = newestAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), c.title);
        EXPECT_EQ (alert->getMessage(), c.message);
        EXPECT_EQ (alert->getButton (0).getButtonText(), "OK");
        // Only the OK button is visible, so the report is a notice and asks nothing.
        EXPECT_FALSE (alert->getButton (1).isVisible());
        press (*alert, 0);
        EXPECT_TRUE (waitForRefresh()) << "OK refreshes the library";
    }
}

TEST_F (PatchBrowserShell, LoadInitPatchLoadsInitAndResetsTheTagColumns)
{
    // The collection, favourite flag and name are changed first, so loading Init has something to
    // reset.
    view().collectionList.selectAndMark (1, true);
    savePanel().state.setProperty ("favourite", "1", nullptr);
    savePanel().nameField.setText ("Something", true);

    lyrntest::pumpMessages();
    browser->loadInitPatch();
    lyrntest::pumpMessages();
    EXPECT_EQ (manager().getCurrentPatchName(), "Init");
    // Init resets the favourite flag to "0" and empties the name; every tag column ends with only
    // row 0 selected.
    EXPECT_EQ (savePanel().state["favourite"].toString(), "0");
    EXPECT_EQ (savePanel().state["name"].toString(), "");

    for (auto* column : view().getTagColumns())
    {
        SCOPED_TRACE (column->getName());
        EXPECT_EQ (column->getNumSelectedRows(), 1);
        EXPECT_TRUE (column->isRowSelected (0));
    }
}

TEST_F (PatchBrowserShell, ADoubleClickClosesTheBrowserExceptInTheProgramChangeView)
{
    view().patchList.updateContent();
    ASSERT_GT (view().patchList.getNumRows(), 1);

    // In the program-change view the stored flag is set and the column width unit is 0.1666. A
    // double click there must leave the browser visible after pumping.
    browser->toggleProgramChangeView();
    EXPECT_TRUE ((bool) properties()["showProgChange"]);
    EXPECT_FLOAT_EQ (view().columnWidthUnit, 0.1666f);
    lyrntest::ListClicks::doubleClick (view().patchList, 0);
    lyrntest::pumpMessages();
    EXPECT_TRUE (browser->isVisible());

    // Back in the normal view, a double click on row 1 closes the browser, waited for with
    // pumpUntil.
    browser->toggleProgramChangeView();
    EXPECT_FALSE ((bool) properties()["showProgChange"]);
    lyrntest::ListClicks::doubleClick (view().patchList, 1);
    EXPECT_TRUE (lyrntest::pumpUntil ([this] { return ! browser->isVisible(); }));
}

namespace
{
/** The action of menu's item, copied as JUCE copies a chosen item. */
std::function<void()> chosenAction (juce::PopupMenu& menu, const juce::String& text)
{
    // Copies the std::function of the first item whose text matches; when none matches it gives an
    // empty function, which the test asserts against.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().text == text)
            return items.getItem().action;

    return {};
}
} // namespace

// JUCE runs a chosen item's action a message-loop turn after the menu has
// closed: the host may close the editor, and the browser with it, meanwhile.
TEST_F (PatchBrowserShell, APopupsActionRunAfterTheBrowserHasGoneChangesNothing)
{
    // The opener's revealed list is part of the compared state, so Show Patch File or Show Folder
    // revealing anything would be caught.
    lyrntest::RecordingOpener opener;
    const auto slotRow = [this]() -> juce::PopupMenu&
    {
        // Needs the program-change view on and its content updated, which the loop does before the
        // menu is taken.
        auto* row = dynamic_cast<ProgramChangeListRowComponent*> (view().progChangeList.getComponentForRowNumber (0));
        jassert (row != nullptr);
        return row->popup;
    };
    const auto directoryRow = [this]() -> juce::PopupMenu&
    {
        auto& list = browser->getDirectoriesPanel().directoryList;
        // Row 1 is selected and the popup is built before it is returned, so Remove and Show
        // Folder have a row to act on.
        list.selectRow (1);
        list.initPopup (true);
        return list.getPopup();
    };

    const struct
    {
        const char* item;
        std::function<juce::PopupMenu&()> menu;
    } cases[] = {
        { "Export", [this]() -> juce::PopupMenu& { return view().collectionList.getPopup(); } },
        { "Rename", [this]() -> juce::PopupMenu& { return view().collectionList.getPopup(); } },
        { "Delete Patch", [this]() -> juce::PopupMenu& { return view().patchList.getPopup(); } },
        { "Show Patch File", [this]() -> juce::PopupMenu& { return view().patchList.getPopup(); } },
        { "Clear", slotRow },
        { "Z - A", [this]() -> juce::PopupMenu& { return view().sortMenu; } },
        { "Remove", directoryRow },
        { "Show Folder", directoryRow },
    };

    // Everything an action could reach once the browser has gone.
    const auto state = [&]
    {
        // Counts the library entries whose files still exist, so a deletion shows even if the tree
        // were left untouched.
        int files = 0;
        for (const auto& entry : manager().getLibraryTree())
            files += juce::File (entry["path"].toString()).existsAsFile() ? 1 : 0;

        // The library XML, the file count, the UPB properties, the chooser request count and the
        // reveal count are joined into one string. A delete, rename, clear, sort, chooser request
        // or reveal would each change it.
        return manager().getLibraryTree().toXmlString() + juce::String (files) + manager().getUPBProps()->toXmlString()
             + juce::String ((int) chooser.asked.size()) + juce::String (opener.revealed.size());
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        // Each case opens a fresh browser, since the previous case destroyed its own, and then
        // sets up a collection, a patch row and an assigned slot for the menus to act on.
        openBrowser();
        view().collectionList.selectAndMark (1, true);
        view().patchList.selectRow (1);
        browser->toggleProgramChangeView();
        view().progChangeList.updateContent();
        auto slots = manager().getUPBProps()->getChildWithName (KvJuce_UPB_ProgramChangeSlots::treeType);
        KvJuce_UPB_ProgramChangeSlots::assign (slots, 0, { "Init", "" });
        lyrntest::pumpMessages();

        // The action is copied out before the browser goes, because the menus belong to the
        // browser's components.
        auto action = chosenAction (c.menu(), c.item);
        ASSERT_TRUE (action != nullptr);
        const auto before = state();

        // The browser is destroyed first, then the action is posted as JUCE would post it after
        // the menu closed. The state must be unchanged after pumping.
        browser.reset();
        juce::MessageManager::callAsync (action);
        lyrntest::pumpMessages();
        EXPECT_EQ (state(), before);
    }
}

// A rename left running when its browser closed (the editor closed during
// "RENAMING...") races no heart or save of a browser opened meanwhile: the new
// one shows the work as busy over a window that takes no input, and once the
// work is done its columns show the new name. A rename that was done, its
// result not yet delivered, shows at once.
TEST_F (PatchBrowserShell, ABrowserOpenedWhileAClosedOnesRenameRunsShowsItBusy)
{
    // Scans the collection column's rows for the given name.
    const auto listsCollection = [this] (const juce::String& name)
    {
        for (int i = 0; i < view().collectionList.getNumRowsInTree(); ++i)
            if (view().collectionList.getRowText (i) == name)
                return true;
        return false;
    };

    // When runningWhenReopened is true, the rename is held midway when the new browser opens. When
    // it is false, the rename has finished but its result is still queued, since no messages are
    // handled.
    struct Case
    {
        const char* oldName;
        const char* newName;
        bool runningWhenReopened;
    };

    for (const auto& c : { Case { "Voices", "Renamed Voices", true }, Case { "Layers", "Renamed Layers", false } })
    {
        SCOPED_TRACE (c.newName);
        juce::WaitableEvent inTheMiddle, released;

        // However the case ends, the rename ends: the instance's end waits for it.
        const struct Release
        {
            // Its destructor signals released, so the worker is never left waiting when an ASSERT
            // leaves the case early.
            juce::WaitableEvent& event;
            ~Release() { event.signal(); }
        } release { released };
        // This runs on the rename's worker. After the first file it reports the middle and then
        // blocks until released, up to deadlineMs.
        browser->getRenameTask().onFileDone = [&] (int done)
        {
            if (done == 1)
            {
                inTheMiddle.signal();
                released.wait (lyrntest::deadlineMs);
            }
        };
        // The arguments are the new name first, then the old one.
        browser->renameCollection (c.newName, c.oldName);
        ASSERT_TRUE (inTheMiddle.wait (lyrntest::deadlineMs));

        if (! c.runningWhenReopened)
        {
            // The rename is released, then the thread spins without pumping for up to 20 s until
            // the background work reports no runs, so the finished result stays undelivered.
            released.signal();
            const auto until = juce::Time::getMillisecondCounter() + 20000;
            while (manager().getBackgroundWork().getNumRuns() > 0 && juce::Time::getMillisecondCounter() < until)
                std::this_thread::yield(); // no message handled: the result waits
        }

        openBrowser(); // the editor closed and opened again

        if (c.runningWhenReopened)
        {
            // The new browser shows the earlier work as busy under a "RENAMING..." alert, and the
            // alert blocks input to the patch list and the save button until the work ends.
            EXPECT_TRUE (browser->getEarlierWorkTask().isBusy());
            ASSERT_NE (newestAlert(), nullptr);
            EXPECT_EQ (newestAlert()->getTitle(), "RENAMING...");
            EXPECT_TRUE (view().patchList.isCurrentlyBlockedByAnotherModalComponent());
            EXPECT_TRUE (bar().saveButton.isCurrentlyBlockedByAnotherModalComponent());
            // The worker is released, then the loop pumps until the earlier-work task reports it
            // is done.
            released.signal();
            ASSERT_TRUE (lyrntest::pumpUntil ([this] { return ! browser->getEarlierWorkTask().isBusy(); }, 20000));
        }

        // Both cases end with no panels and with the column listing the new name.
        EXPECT_EQ (numPanels(), 0);
        EXPECT_TRUE (listsCollection (c.newName));
        EXPECT_FALSE (browser->getEarlierWorkTask().isBusy());
    }
}

// A fresh account has no user patch folder: the browser makes it when it
// opens, and the first Save As makes it again if it went meanwhile. A folder
// the user chose that is gone still gets the alert, and is not made.
TEST_F (PatchBrowserShell, AFreshAccountsFirstSaveAsMakesTheUserFolderButNotAChosenOne)
{
    // The browser goes before the folder is deleted, so the reopened browser is the one that must
    // create the folder.
    browser.reset();
    ASSERT_TRUE (userFolder().deleteRecursively());
    openBrowser();
    EXPECT_TRUE (userFolder().isDirectory());
    EXPECT_EQ (savePanel().saveLocation, userFolder());

    // The folder is deleted again after opening, so Save As itself must re-create it and save
    // without a panel.
    ASSERT_TRUE (userFolder().deleteRecursively());
    saveAs (userFolder(), userFolder().getChildFile ("First.xml"));
    EXPECT_EQ (numPanels(), 0);
    EXPECT_TRUE (userFolder().getChildFile ("First.xml").existsAsFile());
    EXPECT_EQ (manager().getCurrentPatchName(), "First");

    const auto chosen = root.folder.getChildFile ("Chosen");
    const auto asked = chooser.asked.size();
    // "Chosen" was never created, so the save gets the invalid-location alert, the chooser is not
    // asked again, and the folder is still not made.
    saveAs (chosen, chosen.getChildFile ("Never.xml"));
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getTitle(), "WARNING");
    EXPECT_EQ (newestAlert()->getMessage(), "Invalid save location!");
    EXPECT_EQ (chooser.asked.size(), asked);
    EXPECT_FALSE (chosen.exists());
}

// One rule for names: a name the patch cannot have is refused with the
// reason before the chooser proposes anything, one the rule changes is saved
// only after the user agreed, and every message quotes the name as typed
// (in the save panel or in the chooser).
TEST_F (PatchBrowserShell, SaveAsSaysWhenANameIsChangedOrRefusedAndQuotesItAsTyped)
{
    // This is "Soft " 41 times, 205 characters ending in a space. The expected alert counts 204,
    // one fewer, and no separate trailing-space alert is expected.
    const auto tooLong = juce::String::repeatedString ("Soft ", 41);
    const juce::String characters = " cannot be used as a patch name: use no slashes, control characters or any of < > : \" | ? *.";
    const juce::String trimmed = "A patch name cannot start or end with a space, nor end with a dot: ";

    // typed goes into the panel, and answer is the chooser's reply (empty means none is queued).
    // alerts are the messages expected in order, press is the button pressed on each, proposal is
    // the chooser's start file (empty means the chooser is not asked), and saved is the name
    // expected on disk (empty means nothing is saved).
    const struct
    {
        const char* what;
        juce::String typed, answer;
        juce::StringArray alerts;
        int press;
        juce::String proposal, saved;
    } rows[] = {
        { "a slash is refused before the chooser", "AC/DC Pad", {}, { "\"AC/DC Pad\"" + characters }, 0, {}, {} },
        { "too long, and said so", tooLong, {}, { "This name is too long: a patch name can have at most 200 characters, and it has 204." }, 0, {}, {} },
        { "trailing dots: asked first, cancelled", "Soft Strings...", {}, { trimmed + "\"Soft Strings...\" becomes \"Soft Strings\"." }, 1, {}, {} },
        { "trailing dots: asked first, saved as changed", "Soft Strings...", "Soft Strings.xml",
          { trimmed + "\"Soft Strings...\" becomes \"Soft Strings\"." }, 0, "Soft Strings.xml", "Soft Strings" },
        { "two dots inside a name are kept", "dir..Pad", "dir..Pad.xml", {}, 0, "dir..Pad.xml", "dir..Pad" },
        { "a name typed in the chooser is changed only when agreed", "Kept", "Chosen .xml", { trimmed + "\"Chosen \" becomes \"Chosen\"." }, 0,
          "Kept.xml", "Chosen" },
        { "a name typed in the chooser is refused as typed", "Kept", "Why?.xml", { "\"Why?\"" + characters }, 0, "Kept.xml", {} },
        { "a dot inside a name typed in the chooser is part of it", "Kept", "v1.5 Pad", {}, 0, "Kept.xml", "v1.5 Pad" },
        { "a version number typed in the chooser is part of the name", "Kept", "Strings 2.0", {}, 0, "Kept.xml", "Strings 2.0" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto filesBefore = userFolder().getNumberOfChildFiles (juce::File::findFiles);
        const auto asked = chooser.asked.size();
        browser->showSaveMenu();
        savePanel().saveLocation = userFolder();
        savePanel().state.setProperty ("name", row.typed, nullptr);

        // The answer is queued before doSaveAs, so the chooser can reply as soon as it is asked.
        if (row.answer.isNotEmpty())
            chooser.answer (userFolder().getChildFile (row.answer));

        browser->doSaveAs();
        juce::StringArray shown;

        // Up to four rounds are run; each pumps, records the newest alert's message and presses
        // the row's button, which is room enough for chained questions.
        for (int step = 0; step < 4; ++step)
        {
            lyrntest::pumpMessages();

            if (auto* alert = newestAlert())
            {
                EXPECT_EQ (alert->getTitle(), "WARNING");
                shown.add (alert->getMessage());
                press (*alert, row.press);
            }
        }

        EXPECT_EQ (shown.joinIntoString ("|"), row.alerts.joinIntoString ("|"));
        EXPECT_EQ (numPanels(), 0);
        EXPECT_FALSE (chooser.isOpen());
        // The chooser is asked once when a proposal is expected and never otherwise. For example,
        // "AC/DC Pad" is refused before the chooser opens.
        ASSERT_EQ (chooser.asked.size(), asked + (row.proposal.isEmpty() ? 0u : 1u));

        if (row.proposal.isNotEmpty())
        {
            EXPECT_EQ (chooser.lastRequest().startAt, userFolder().getChildFile (row.proposal));
        }

        // When nothing is saved, the folder's file count must not change. Otherwise the saved
        // file's metadata and the current patch must both carry the expected name, as with
        // "Chosen" from "Chosen .xml" after Yes.
        if (row.saved.isEmpty())
        {
            EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFiles), filesBefore);
        }
        else
        {
            const auto file = userFolder().getChildFile (row.saved + ".xml");
            EXPECT_EQ (readPatch (file).getChildWithName ("metadata")["name"].toString(), row.saved);
            EXPECT_EQ (manager().getCurrentPatchName(), row.saved);
        }
    }
}
