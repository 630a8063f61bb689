// The directories panel in the patch browser: the folder list's edits through
// the add, remove and reset buttons, the refresh when it closes changed, the
// collection column's export and rename, and how the panel looks.

#include "browser/KvJuce_UPB_CollectionFile.h"
#include "browser/KvJuce_UPB_DirectoryList.h"
#include "core/Trash.h"
#include "editor/Lyrn2_PluginHeaderComponent.h"
#include "tests/gui/browser/PatchBrowserFixture.h"
#include "tests/gui/support/ListClicks.h"
#include "tests/gui/support/ReferenceImages.h"

struct DirectoriesPanel : lyrntest::PatchBrowserFixture
{
    DirectoriesPanel()
    {
        userFolder().createDirectory();
        browser->openDirectoriesPanel();
        lyrntest::pumpMessages();
    }

    KvJuce_UPB_AddCollectionMenu& panel() { return browser->getDirectoriesPanel(); }
    juce::Array<juce::File>& folders()    { return manager().getDirectoryList(); }

    /** Selects a row (none for -1), presses "+" and answers the chooser with folder. */
    void addWithRowSelected (int row, const juce::File& folder)
    {
        if (row < 0)
            panel().directoryList.deselectAllRows();
        else
            panel().directoryList.selectRow (row);

        const auto answered = chooser.answered;
        panel().addButton.triggerClick();
        chooser.answer (folder);
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered > answered; }));
        lyrntest::pumpMessages();
    }

    juce::String rowText (int row)
    {
        return KvJuce_UPB_DirectoryList::rowText (folders(), row, panel().directoryList.rowNames, panel().directoryList.isRowSelected (row));
    }

    /** Closes the panel as its close button does; true when a refresh started. */
    bool closeStartsARefresh()
    {
        panel().closeButton.triggerClick();
        lyrntest::pumpMessages();
        const bool started = view().refreshTask.isBusy();
        waitForRefresh();
        return started;
    }
};

TEST_F (DirectoriesPanel, ChosenFoldersReplaceTheSelectedStandardRowOrJoinTheList)
{
    const auto factory = folders()[0], user = folders()[1];
    const auto elsewhere = root.folder.getChildFile ("Elsewhere"), extra = root.folder.getChildFile ("Extra");
    elsewhere.createDirectory();
    extra.createDirectory();
    EXPECT_EQ (panel().directoryList.rowNames, juce::StringArray ("Factory Directory", "User Directory", "Library Directory"));

    addWithRowSelected (3, extra); // no fourth row yet: appended
    ASSERT_EQ (folders().size(), 4);
    EXPECT_EQ (folders()[3], extra);
    EXPECT_TRUE (rowText (3).startsWith ("Extra Directory 2|  "));
    EXPECT_EQ (chooser.lastRequest().mode, BrowserFileChooser::Mode::chooseDirectory);
    EXPECT_EQ (chooser.lastRequest().title, "Select a directory to add to the browser");

    addWithRowSelected (3, elsewhere); // an extra row selected: appended
    EXPECT_EQ (folders()[4], elsewhere);
    folders().remove (4);

    addWithRowSelected (0, elsewhere); // Factory selected: replaced
    EXPECT_EQ (folders()[0], elsewhere);
    EXPECT_TRUE (rowText (0).endsWith ("   [EDIT]"));

    // A sub-folder of User is refused with the warning, whichever row is selected.
    for (const int row : { 0, 3, -1 })
    {
        SCOPED_TRACE (row);
        const auto before = folders();
        addWithRowSelected (row, user.getChildFile ("Sub"));
        EXPECT_EQ (folders(), before);
        auto* alert = newestAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), "WARNING");
        EXPECT_EQ (alert->getMessage(), "This directory already exists in the list or as a subfolder in a existing directory\n"
                                        "Cannot add it to the Directory list again.");
        press (*alert, 0);
    }

    // A cancelled chooser changes nothing.
    const auto before = folders();
    addWithRowSelected (1, {});
    EXPECT_EQ (folders(), before);
    folders().set (0, factory);
}

TEST_F (DirectoriesPanel, RemovingUserLeavesItsRowEmptyAndResetFillsIt)
{
    const auto user = folders()[1];
    panel().directoryList.selectRow (1);
    panel().removeButton.triggerClick();
    lyrntest::pumpMessages();
    EXPECT_EQ (folders()[1], juce::File());
    EXPECT_EQ (rowText (1), "User Directory|     [EDIT]");

    panel().resetButton.triggerClick();
    lyrntest::pumpMessages();
    auto* question = newestAlert();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getMessage(), "This will reset the Factory and User Directory back to their default locations.\nDo you want to continue?");
    press (*question, 1); // "No"
    EXPECT_EQ (folders()[1], juce::File());

    panel().resetButton.triggerClick();
    lyrntest::pumpMessages();
    press (*newestAlert(), 0);
    EXPECT_EQ (folders()[1], user);
}

TEST_F (DirectoriesPanel, OnlyAChangedListRefreshesTheLibraryWhenThePanelCloses)
{
    EXPECT_FALSE (closeStartsARefresh());
    EXPECT_FALSE (panel().isVisible());
    EXPECT_FALSE ((bool) properties()["addCollectionVisible"]);

    // A folder of patches added as an extra directory is in the library after the refresh.
    const auto extra = root.folder.getChildFile ("More Patches");
    extra.createDirectory();
    auto patch = readPatch (factoryFolder().getChildFile ("Init.xml"));
    patch.getChildWithName ("metadata").setProperty ("name", "Found Later", nullptr);
    KvJuce_UniversalPatchManager::writePatchFile (patch, extra.getChildFile ("Found Later.xml"));

    browser->openDirectoriesPanel();
    addWithRowSelected (3, extra);
    EXPECT_TRUE (closeStartsARefresh());
    EXPECT_TRUE (manager().getLibraryTree().getChildWithProperty ("name", "Found Later").isValid());

    // A browser opened again on the open panel: closing it unchanged refreshes nothing.
    browser->openDirectoriesPanel();
    openBrowser();
    ASSERT_TRUE (panel().isVisible());
    EXPECT_FALSE (closeStartsARefresh());
}

// Every way the panel closes scans a list changed while it was open, once:
// its close button, the header's Save (the save panel takes its place), the
// header's Browse (the library does), and the next browser's close button
// when the editor closed with the panel open.
TEST_F (DirectoriesPanel, EveryWayThePanelClosesScansAChangedListOnce)
{
    processor->getPerInstanceSettings().setProperty ("isBrowserVisible", true, nullptr);
    Lyrn2_PluginHeaderComponent header { processor->getValueTreeState() };
    header.setSettingsTree (processor->getPerInstanceSettings());
    header.setPatchBrowser (*browser);

    const struct
    {
        const char* what;
        std::function<void()> close;
    } ways[] = {
        { "its close button", [&] { panel().closeButton.triggerClick(); } },
        { "the header's Save", [&] { header.saveClicked (false); } },
        { "the header's Browse", [&] { header.browseClicked(); } },
        { "the next browser's close button, the editor closed meanwhile",
          [&]
          {
              openBrowser();
              header.setPatchBrowser (*browser);
              ASSERT_TRUE (panel().isVisible());
              panel().closeButton.triggerClick();
          } },
    };

    int n = 0;

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        const auto name = "Found " + juce::String (++n);
        const auto folder = root.folder.getChildFile (name);
        folder.createDirectory();
        auto patch = readPatch (factoryFolder().getChildFile ("Init.xml"));
        patch.getChildWithName ("metadata").setProperty ("name", name, nullptr);
        ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (patch, folder.getChildFile (name + ".xml")));

        browser->hideSaveMenu();
        browser->openDirectoriesPanel();
        addWithRowSelected (-1, folder);
        way.close();
        lyrntest::pumpMessages();
        EXPECT_FALSE (panel().isVisible());
        EXPECT_TRUE (view().refreshTask.isBusy());
        ASSERT_TRUE (waitForRefresh());
        EXPECT_TRUE (manager().getLibraryTree().getChildWithProperty ("name", name).isValid());

        // Closed, it is checked no more.
        browser->showSaveMenu();
        browser->hideSaveMenu();
        lyrntest::pumpMessages();
        EXPECT_FALSE (view().refreshTask.isBusy());
    }
}

// The desktop's folder chooser leaves the window usable: a folder chosen
// after the panel was closed is scanned all the same, also when the close had
// already started a refresh of its own (another follows it).
TEST_F (DirectoriesPanel, AFolderChosenAfterThePanelClosedIsScanned)
{
    const auto folderWithPatch = [this] (const juce::String& name)
    {
        const auto folder = root.folder.getChildFile (name);
        folder.createDirectory();
        auto patch = readPatch (factoryFolder().getChildFile ("Init.xml"));
        patch.getChildWithName ("metadata").setProperty ("name", name, nullptr);
        KvJuce_UniversalPatchManager::writePatchFile (patch, folder.getChildFile (name + ".xml"));
        return folder;
    };
    const auto listed = [this] (const juce::String& name) { return manager().getLibraryTree().getChildWithProperty ("name", name).isValid(); };

    struct Case { const char* name; bool changedBeforeClosing; };

    for (const auto& c : { Case { "closed unchanged", false }, Case { "closed changed, its refresh under way", true } })
    {
        SCOPED_TRACE (c.name);
        const auto late = folderWithPatch (juce::String ("Late ") + (c.changedBeforeClosing ? "2" : "1"));
        browser->openDirectoriesPanel();
        lyrntest::pumpMessages();

        if (c.changedBeforeClosing)
            addWithRowSelected (-1, folderWithPatch ("Early"));

        panel().directoryList.deselectAllRows();
        const auto answered = chooser.answered;
        panel().addButton.triggerClick();
        panel().closeButton.triggerClick();
        lyrntest::pumpMessages();
        EXPECT_EQ (view().refreshTask.isBusy(), c.changedBeforeClosing);

        chooser.answer (late);
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered > answered; }));
        EXPECT_TRUE (folders().contains (late));
        ASSERT_TRUE (waitForRefresh());
        EXPECT_TRUE (listed (late.getFileName()));
        EXPECT_EQ (listed ("Early"), c.changedBeforeClosing);
    }
}

// The instance goes while the directories panel is open (its editor first, as
// a host closes it): what the panel did reaches the library all the same. A
// collection imported whose summary was never answered is in it; a folder
// added is scanned at the next start without a rebuild (the mark left in the
// library file survives); a folder taken off the list costs the rebuild that
// drops its patches.
TEST_F (DirectoriesPanel, WhatThePanelDidReachesTheLibraryWhenTheInstanceGoesFirst)
{
    const auto libraryFile = corvane::getMetadataLibraryFile();
    const auto named = [] (const juce::ValueTree& lib, const juce::String& name) { return lib.getChildWithProperty ("name", name); };
    const auto added = root.folder.getChildFile ("Added Late");
    added.createDirectory();
    auto patch = readPatch (factoryFolder().getChildFile ("Init.xml"));
    patch.getChildWithName ("metadata").setProperty ("name", "Added Late", nullptr);
    ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (patch, added.getChildFile ("Added Late.xml")));

    const auto gifts = giftsCollectionFile();
    ASSERT_TRUE (writeGiftsCollection (patch, gifts));

    struct Case
    {
        const char* name;
        std::function<void()> act;
        const char* listed;
        const char* gone;
        bool rebuilt;
    };

    const Case cases[] = {
        { "a collection imported, its summary never answered",
          [&]
          {
              const auto answered = chooser.answered;
              panel().importExport.importButton.triggerClick();
              chooser.answer (gifts);
              ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered > answered; }));
              lyrntest::pumpMessages();
              ASSERT_NE (newestAlert(), nullptr);
              EXPECT_EQ (newestAlert()->getTitle(), "SUCCESS");
          },
          "Gift", nullptr, false },
        { "a folder added", [&] { addWithRowSelected (-1, added); }, "Added Late", nullptr, false },
        { "that folder taken off the list",
          [&]
          {
              panel().directoryList.selectRow (folders().indexOf (added));
              panel().removeButton.triggerClick();
              lyrntest::pumpMessages();
              EXPECT_FALSE (folders().contains (added));
          },
          nullptr, "Added Late", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        browser->openDirectoriesPanel();
        lyrntest::pumpMessages();
        c.act();
        ASSERT_TRUE (panel().isVisible());
        browser.reset();
        processor.reset();

        // A rebuild would drop this mark.
        auto stored = corvane::loadCompressedValueTree (libraryFile);
        named (stored, "Strata Low Ensemble").setProperty ("notes", "kept", nullptr);
        ASSERT_TRUE (corvane::saveCompressedValueTree (stored, libraryFile));

        processor = makeProcessor();
        openBrowser();
        const auto& lib = manager().getLibraryTree();
        EXPECT_EQ (named (lib, "Strata Low Ensemble")["notes"] != juce::var ("kept"), c.rebuilt);

        if (c.listed != nullptr)
        {
            EXPECT_TRUE (named (lib, c.listed).isValid());
        }

        if (c.gone != nullptr)
        {
            EXPECT_FALSE (named (lib, c.gone).isValid());
        }

        EXPECT_EQ (manager().getErrorChannel().getMessages().size(), 0) << manager().getErrorChannel().getMessages().joinIntoString ("\n");
    }
}

TEST_F (DirectoriesPanel, TheCollectionColumnExportsAndRenames)
{
    // "Export" from the column: no row of the panel's list needs to be selected.
    view().collectionList.onExport ("Voices");
    chooser.answer (root.folder.getChildFile ("Desktop").getChildFile ("Voices.lyr4Col"));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 1; }));
    EXPECT_EQ (KvJuce_UPB_CollectionFile::read (root.folder.getChildFile ("Desktop/Voices.lyr4Col")).getNumChildren(), 2);

    // "Rename": every file of the collection is rewritten and the new name selected.
    const auto voices = KvJuce_UPB_CollectionFile::entryNames (manager().getLibraryTree(), "Voices");
    view().collectionList.onRename ("Strings Now", "Voices");
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! browser->getRenameTask().isBusy(); }, 20000));
    for (const auto& name : voices)
    {
        const juce::File file (manager().getLibraryTree().getChildWithProperty ("name", name)["path"].toString());
        EXPECT_EQ (readPatch (file).getChildWithName ("metadata")["collection"].toString(), "Strings Now") << name;
    }
    const auto row = view().collectionList.getSelectedRow();
    EXPECT_EQ (view().collectionList.getRowText (row), "Strings Now");
    EXPECT_EQ (*properties()["colLBState"].getArray(), juce::Array<juce::var> { row });

    // A collection no entry uses: nothing rewritten, no collection selected
    // (the column's "ALL" row stands for none).
    view().collectionList.onRename ("Anything", "Nobody Uses This");
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! browser->getRenameTask().isBusy(); }, 20000));
    EXPECT_EQ (browser->getRenameTask().getNumToRewrite(), 0);
    EXPECT_EQ (*properties()["colLBState"].getArray(), juce::Array<juce::var> { 0 });
    EXPECT_EQ (view().collectionList.getRowText (0), "ALL");
}

TEST_F (DirectoriesPanel, TheSaveLocationButtonChoosesWhereNewPatchesGo)
{
    const auto folder = root.folder.getChildFile ("Saved Here");
    folder.createDirectory();
    panel().saveFolderButton.triggerClick();
    chooser.answer (folder);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 1; }));
    lyrntest::pumpMessages();
    EXPECT_EQ (chooser.lastRequest().mode, BrowserFileChooser::Mode::chooseDirectory);
    EXPECT_EQ (savePanel().saveLocation, folder);
    EXPECT_EQ (panel().getSaveLocationText(), "Save Location: " + folder.getFullPathName());
}

// As a new user would: the collection deleted from the panel leaves the
// library's collection column, and importing its exported file brings it back.
TEST_F (DirectoriesPanel, ADeletedCollectionComesBackWithItsExportedFile)
{
    const auto columnLists = [this] (const juce::String& collection)
    {
        for (int i = 0; i < view().collectionList.getNumRowsInTree(); ++i)
            if (view().collectionList.getRowText (i) == collection)
                return true;
        return false;
    };
    const auto voices = KvJuce_UPB_CollectionFile::entryNames (manager().getLibraryTree(), "Voices");
    ASSERT_FALSE (voices.isEmpty());
    ASSERT_TRUE (columnLists ("Voices"));

    const auto exported = root.folder.getChildFile ("Desktop/Voices.lyr4Col");
    view().collectionList.onExport ("Voices");
    chooser.answer (exported);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 1; }));
    ASSERT_TRUE (exported.existsAsFile());

    auto& collections = panel().importExport;
    collections.setSelectedCollection ("Voices");
    collections.deleteButton.triggerClick();
    lyrntest::pumpMessages();
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getMessage(), "Move the selected collection to the trash?\nThis action cannot be undone.");
    press (*newestAlert(), 0);
    for (const auto& name : voices)
        EXPECT_TRUE (corvane::getDataRootTrashFolder().getChildFile (name + ".xml").existsAsFile()) << name;
    EXPECT_FALSE (columnLists ("Voices"));

    collections.importButton.triggerClick();
    chooser.answer (exported);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 2; }));
    lyrntest::pumpMessages();
    auto* summary = newestAlert();
    ASSERT_NE (summary, nullptr);
    EXPECT_EQ (summary->getTitle(), "SUCCESS");
    EXPECT_EQ (summary->getMessage(), "Imported " + juce::String (voices.size()) + " patches.\n");
    press (*summary, 0);
    ASSERT_TRUE (waitForRefresh());
    lyrntest::pumpMessages();
    EXPECT_TRUE (columnLists ("Voices"));
    EXPECT_EQ (KvJuce_UPB_CollectionFile::entryNames (manager().getLibraryTree(), "Voices"), voices);
}

// As a new user would: "Rename" from the collection column's menu, a new
// name typed and confirmed; the busy task rewrites the files, and the column
// shows and selects the new name.
TEST_F (DirectoriesPanel, ACollectionRenamedFromItsColumnsMenuKeepsItsPatches)
{
    auto& column = view().collectionList;
    const auto voices = KvJuce_UPB_CollectionFile::entryNames (manager().getLibraryTree(), "Voices");
    int row = -1;
    for (int i = 0; i < column.getNumRowsInTree(); ++i)
        if (column.getRowText (i) == "Voices")
            row = i;
    ASSERT_GT (row, 0);
    BrowserPopupMenu* shown = nullptr;
    BrowserPopupMenu::ScopedReplacement menus ([&shown] (BrowserPopupMenu& menu, std::function<void (int)>) { shown = &menu; });
    lyrntest::ListClicks::click (column, row, lyrntest::ListClicks::right());
    lyrntest::pumpMessages();
    ASSERT_EQ (shown, &column.getPopup());

    const juce::PopupMenu::Item* rename = nullptr;
    for (juce::PopupMenu::MenuItemIterator items (*shown); items.next();)
        if (items.getItem().text == "Rename")
            rename = &items.getItem();
    ASSERT_NE (rename, nullptr);
    rename->action();
    auto* question = newestAlert();
    ASSERT_NE (question, nullptr);
    ASSERT_NE (question->getTextField(), nullptr);
    question->getTextField()->setText ("Strings Now");
    question->getButton (0).triggerClick();
    lyrntest::pumpMessages();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! browser->getRenameTask().isBusy(); }, 20000));
    lyrntest::pumpMessages();
    EXPECT_EQ (browser->getRenameTask().getNumToRewrite(), voices.size());
    EXPECT_TRUE (KvJuce_UPB_CollectionFile::entryNames (manager().getLibraryTree(), "Voices").isEmpty());
    EXPECT_EQ (KvJuce_UPB_CollectionFile::entryNames (manager().getLibraryTree(), "Strings Now"), voices);
    for (const auto& name : voices)
    {
        const juce::File file (manager().getLibraryTree().getChildWithProperty ("name", name)["path"].toString());
        EXPECT_EQ (readPatch (file).getChildWithName ("metadata")["collection"].toString(), "Strings Now") << name;
    }
    EXPECT_EQ (column.getRowText (column.getSelectedRow()), "Strings Now");
    EXPECT_EQ (numPanels(), 0);
}

TEST_F (DirectoriesPanel, DrawsAsItsReference)
{
    folders() = { juce::File ("/patches/Factory"), juce::File ("/patches/User"), juce::File ("/patches/Library"),
                  juce::File ("/elsewhere/A folder with a long name to show how the path is cut off at the end of the row") };
    panel().setSaveLocationText ("/patches/User");
    panel().directoryList.selectRow (1);
    panel().directoryList.handleAsyncUpdate();
    panel().importExport.collectionList.handleAsyncUpdate();
    lyrntest::pumpMessages();
    EXPECT_TRUE (lyrntest::ReferenceImages::committed().matches (lyrntest::ReferenceImages::snapshot (panel()), "directories-panel"));
}
