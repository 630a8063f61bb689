// What the editor shows after the library or a layer changes: the browser
// stays as the user left it when a scan's warning is answered, the read-outs
// follow deletes, and the bank list follows a cleared layer.

#include "browser/KvJuce_UPB_CollectionFile.h"
#include "editor/Lyrn2AudioProcessorEditor.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScriptedFileChooser.h"

struct BrowserAfterChanges : lyrntest::PatchFixture
{
    ~BrowserAfterChanges() override { editor.reset(); }

    Lyrn2_GUI& gui()                      { return editor->getContainer().getGUI(); }
    Lyrn2_PluginHeaderComponent& header() { return editor->getContainer().getFrame().getHeader(); }
    Lyrn2_PatchBrowser& browser()         { return gui().getPatchBrowser(); }
    KvJuce_UPB_PatchLibrary& view()       { return browser().getLibraryView(); }
    juce::ValueTree& settings()           { return processor->getPerInstanceSettings(); }
    bool browserWanted()                  { return (bool) settings()["isBrowserVisible"]; }

    /** A click, and what it posted. */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        lyrntest::pumpMessages();
    }

    std::vector<KvJuce_UPB_Alert*> browserAlerts()
    {
        std::vector<KvJuce_UPB_Alert*> open;

        for (auto& panel : browser().getAlertManager().getPanels())
            if (auto* alert = dynamic_cast<KvJuce_UPB_Alert*> (panel.get()); alert != nullptr && ! alert->isFinished())
                open.push_back (alert);

        return open;
    }

    /** The open alert whose message contains the text, once the library's scan is over. */
    KvJuce_UPB_Alert* waitForAlert (const juce::String& text)
    {
        KvJuce_UPB_Alert* found = nullptr;
        lyrntest::pumpUntil ([&]
        {
            found = nullptr;

            if (view().refreshTask.isBusy())
                return false;

            for (auto* alert : browserAlerts())
                if (alert->getMessage().contains (text))
                    found = alert;

            return found != nullptr;
        }, 20000);
        return found;
    }

    /** A new folder holding a copy of a factory patch file, under its own file name. */
    juce::File folderWithCopy (const juce::String& name)
    {
        const auto folder = root.folder.getChildFile (name);
        const auto patches = factoryFolder().findChildFiles (juce::File::findFiles, true, "*.xml");
        EXPECT_FALSE (patches.isEmpty());
        EXPECT_TRUE (folder.createDirectory());
        EXPECT_TRUE (patches[0].copyFileTo (folder.getChildFile ("Copy of " + patches[0].getFileName())));
        return folder;
    }

    /** The directories panel opened from the library and a folder added with "+". */
    void addFolderInDirectoriesPanel (const juce::File& folder)
    {
        auto& panel = browser().getDirectoriesPanel();
        click (view().folderButton);
        lyrntest::pumpMessages();
        ASSERT_TRUE (panel.isVisible());
        panel.directoryList.deselectAllRows();
        chooser.answer (folder);
        click (panel.addButton);
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return processor->getPatchManager().getDirectoryList().contains (folder); }));
    }

    lyrntest::ContainerAssets assets;
    lyrntest::ScriptedFileChooser chooser;
    NativeBrowserFileChooser::ScopedReplacement scripted { chooser };
    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
    std::unique_ptr<Lyrn2AudioProcessorEditor> editor = std::make_unique<Lyrn2AudioProcessorEditor> (*processor);
};

// The duplicate warning's "OK" does nothing: the browser stays open or closed
// as the user left it, whichever way the scan that raised it was started.
TEST_F (BrowserAfterChanges, TheDuplicateWarningsOkLeavesTheBrowserAsTheUserLeftIt)
{
    enum class Way { browseAfterClose, saveAfterClose, readOutAfterInitPatch, panelCloseButton, refreshButton, browseClosingThePanel };
    const struct
    {
        const char* name;
        Way way;
        bool openAfterwards;
    } cases[] = {
        { "Close, then Browse", Way::browseAfterClose, true },
        { "Close, then Save", Way::saveAfterClose, true },
        { "Init Patch, then a click on the resting patch name", Way::readOutAfterInitPatch, true },
        { "the panel's close button", Way::panelCloseButton, true },
        { "the refresh button", Way::refreshButton, true },
        { "Browse closing the browser from the panel", Way::browseClosingThePanel, false },
    };

    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! view().refreshTask.isBusy(); }, 20000));
    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        click (header().getBrowseButton());
        ASSERT_TRUE (browser().isVisible());

        if (c.way != Way::refreshButton)
            addFolderInDirectoriesPanel (folderWithCopy ("Added " + juce::String (++n)));

        switch (c.way)
        {
            case Way::browseAfterClose:
                click (browser().getCloseButton());
                ASSERT_FALSE (browser().isVisible());
                click (header().getBrowseButton());
                break;
            case Way::saveAfterClose:
                click (browser().getCloseButton());
                ASSERT_FALSE (browser().isVisible());
                click (header().getSaveButton());
                break;
            case Way::readOutAfterInitPatch:
            {
                click (browser().getInitPatchButton());
                ASSERT_FALSE (browser().isVisible());
                const auto name = header().getParameterDisplay().getBounds().getCentre().toFloat();
                header().mouseUp (lyrntest::mouseEvent (header(), name));
                break;
            }
            case Way::panelCloseButton:      click (browser().getDirectoriesPanel().closeButton); break;
            case Way::refreshButton:         click (view().refreshButton); break;
            case Way::browseClosingThePanel: click (header().getBrowseButton()); break;
        }

        auto* warning = waitForAlert ("duplicate patch(es) detected.");
        ASSERT_NE (warning, nullptr);
        EXPECT_TRUE (browser().isVisible()) << "the warning is seen";

        click (warning->getButton (0));
        lyrntest::pumpMessages();
        EXPECT_TRUE (browserAlerts().empty());
        EXPECT_EQ (browser().isVisible(), c.openAfterwards);
        EXPECT_EQ (browserWanted(), c.openAfterwards);
        EXPECT_FALSE (browser().getDirectoriesPanel().isVisible());
        EXPECT_EQ (header().getBrowseButton().getToggleState(), c.openAfterwards && ! browser().isSaveMenuVisible());
        EXPECT_EQ (header().getSaveButton().getToggleState(), c.openAfterwards && browser().isSaveMenuVisible());
        EXPECT_EQ (browser().isSaveMenuVisible(), c.way == Way::saveAfterClose);

        // Back to a closed browser on its list for the next way.
        browser().hideSaveMenu();
        settings().setProperty ("isBrowserVisible", false, nullptr);
        lyrntest::pumpMessages();
    }
}

// A delete empties only what showed the deleted patch: the information strip
// keeps a current patch that another collection's delete left alone; the
// header's heart goes out and grey with the current patch's entry, whose
// sound stays loaded under its name.
TEST_F (BrowserAfterChanges, AfterDeletesTheReadOutsShowOnlyWhatIsStillInTheLibrary)
{
    auto& manager = processor->getPatchManager();
    auto& library = manager.getLibrary();
    auto& info = browser().getInfoDisplay();
    const auto factory = KvJuce_UPB_CollectionFile::entryNames (library.getLibraryTree(), "Factory");
    ASSERT_GE (factory.size(), 2);
    ASSERT_FALSE (KvJuce_UPB_CollectionFile::entryNames (library.getLibraryTree(), "Voices").isEmpty());

    click (header().getBrowseButton());
    manager.selectPatchByName (factory[0]);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return info.nameValue.getText() == factory[0]; }));
    const auto pills = info.getPillTexts();
    const auto author = info.authorValue.getText();

    // Another collection goes.
    auto& collections = browser().getDirectoriesPanel().importExport;
    collections.setSelectedCollection ("Voices");
    collections.deleteSelectedCollection();
    lyrntest::pumpMessages();
    ASSERT_TRUE (KvJuce_UPB_CollectionFile::entryNames (library.getLibraryTree(), "Voices").isEmpty());
    EXPECT_EQ (info.nameValue.getText(), factory[0]);
    EXPECT_EQ (info.authorValue.getText(), author);
    EXPECT_EQ (info.getPillTexts(), pills);
    EXPECT_TRUE (header().getFavouriteButton().isEnabled());

    // The current patch, a favourite, goes.
    click (header().getFavouriteButton());
    ASSERT_TRUE (header().getFavouriteButton().getToggleState());
    library.deletePatch (factory[0]);
    lyrntest::pumpMessages();
    ASSERT_FALSE (library.getLibraryTree().getChildWithProperty ("name", factory[0]).isValid());
    EXPECT_FALSE (header().getFavouriteButton().getToggleState());
    EXPECT_FALSE (header().getFavouriteButton().isEnabled());
    EXPECT_EQ (info.nameValue.getText(), "");
    EXPECT_EQ (manager.getCurrentPatchName(), factory[0]) << "what plays stays loaded";
    EXPECT_EQ (header().getParameterDisplay().getNameLabel().getText(), factory[0]);

    // A click on the grey heart changes nothing; the next patch has a live heart again.
    click (header().getFavouriteButton());
    EXPECT_FALSE (header().getFavouriteButton().getToggleState());
    manager.selectPatchByName (factory[1]);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return header().getFavouriteButton().isEnabled(); }));
    EXPECT_EQ (info.nameValue.getText(), factory[1]);
}

// "Clear Loaded Bank" leaves no row of the bank list looking loaded for its
// layer, nor does the list when it is opened again; the other layer's list
// still shows its bank.
TEST_F (BrowserAfterChanges, ClearLoadedBankLeavesNoRowLookingLoaded)
{
    auto& banks = processor->getBankManager();
    auto& bankBrowser = gui().getBankBrowser();
    auto& list = bankBrowser.getBankList();
    const auto allBanks = banks.getLibrary();
    ASSERT_GE (allBanks.getNumChildren(), 2);
    const auto settled = [&] { return banks.getNumPendingJobs() == 0; };

    for (int layer : { 0, 1 })
        ASSERT_TRUE (banks.selectBank (allBanks.getChild (layer)["cpt"].toString(), allBanks.getChild (layer)["path"].toString(), layer));

    ASSERT_TRUE (lyrntest::pumpUntil (settled));
    settings().setProperty ("BankBrowserVisible", 2, nullptr);
    ASSERT_TRUE (bankBrowser.isVisible());
    ASSERT_EQ (list.getNumSelectedRows(), 1);
    ASSERT_TRUE (list.isBankOnLayer (list.rows.getChild (list.getSelectedRow (0)), 1));

    click (bankBrowser.getClearButton());
    ASSERT_TRUE (lyrntest::pumpUntil (settled));
    lyrntest::pumpMessages();
    EXPECT_EQ (list.getNumSelectedRows(), 0);
    EXPECT_FALSE (allBanks.getChildWithProperty ("selected-b", true).isValid());
    EXPECT_EQ (browser().getInfoDisplay().layerBValue.getText(), "");
    EXPECT_NE (browser().getInfoDisplay().layerAValue.getText(), "");

    // Opened again, for B and then for A.
    settings().setProperty ("BankBrowserVisible", false, nullptr);
    settings().setProperty ("BankBrowserVisible", 2, nullptr);
    EXPECT_EQ (list.getNumSelectedRows(), 0);
    settings().setProperty ("BankBrowserVisible", false, nullptr);
    settings().setProperty ("BankBrowserVisible", 1, nullptr);
    ASSERT_EQ (list.getNumSelectedRows(), 1);
    EXPECT_TRUE (list.isBankOnLayer (list.rows.getChild (list.getSelectedRow (0)), 0));
}
