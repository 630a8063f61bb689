/*
 * Tests the collection import/export panel against a real processor's library: export through the
 * file chooser, delete with its confirmation and trash, the extra question about an expansion's
 * archive, archive imports run on a busy task, and the mapping from each import error code to the
 * single alert it should produce. The fixture builds the processor, a look-and-feel, an alert
 * manager shared by the panel and by an error display that turns error-channel messages into
 * "ERROR" alerts, and a scripted chooser that replaces the desktop one while the fixture lives.
 * openAlerts pumps messages before reading the panels so queued alerts are counted, and press
 * clicks a button of the newest alert and pumps again so its effects have run.
 */
#include "browser/KvJuce_UPB_CollectionFile.h"
#include "browser/gui/KvJuce_UPB_Alert.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/KvJuce_UPB_ImpExp_Collection.h"
#include "core/Trash.h"
#include "editor/ErrorAlertDisplay.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "library/Lyrn2_MDL_Manager.h"
#include "tests/library/PatchFixture.h"
#include "tests/gui/support/ListClicks.h"
#include "tests/support/ScriptedFileChooser.h"

/** The import/export panel over an instrument's library (our generated
    factory patches: collections "Factory", "Voices" and the expansion's
    "Dusk Tapes"), its alerts and the error channel's alerts on one manager,
    and a scripted chooser in place of the desktop's. */
class CollectionPanel : public lyrntest::PatchFixture
{
protected:
    CollectionPanel()
    {
        owner.setLookAndFeel (&lf);
        owner.setSize (1000, 700);
        owner.setVisible (true);
        owner.addAndMakeVisible (panel);
        panel.setBounds (0, 0, 400, 700);
        panel.refreshCollectionList();
        // handleAsyncUpdate is called directly so the list's rows exist before the first click.
        panel.collectionList.handleAsyncUpdate();
        // Each finished import is recorded as "imported/invalid/duplicates", e.g. "2/0/0".
        panel.onImportFinished = [this] (int imported, int invalid, int duplicates)
        {
            finished.add (juce::String (imported) + "/" + juce::String (invalid) + "/" + juce::String (duplicates));
        };
    }

    ~CollectionPanel() override
    {
        // The destructor body runs before any member is destroyed, so alerts is released while the
        // owner and look-and-feel are still alive.
        alerts.reset();
        owner.setLookAndFeel (nullptr);
    }

    Lyrn2_MDL_Manager& library() { return static_cast<Lyrn2_MDL_Manager&> (processor->getPatchManager().getLibrary()); }
    // Returns an invalid tree when no entry has that name, which the tests read as "not in the
    // library".
    juce::ValueTree entry (const juce::String& name) { return library().getLibraryTree().getChildWithProperty ("name", name); }
    juce::File desktop() const { return root.folder.getChildFile ("Desktop"); }

    void select (const juce::String& collection)
    {
        // An ASSERT in a void helper only returns from the helper, so a failed selection here does
        // not stop the calling test.
        lyrntest::ListClicks::click (panel.collectionList, panel.collectionList.rowOf (collection));
        ASSERT_EQ (panel.getSelectedCollection(), collection);
    }

    /** The alerts now open, "title: message" each, oldest first. */
    juce::StringArray openAlerts()
    {
        lyrntest::pumpMessages();
        juce::StringArray out;
        for (const auto& p : alerts->getPanels())
            out.add (p->getTitle() + ": " + p->getMessage());
        return out;
    }

    void press (int button)
    {
        lyrntest::pumpMessages();
        // If no alert is open the ASSERT ends press without clicking anything.
        auto* alert = alerts->getNewestAlert();
        ASSERT_NE (alert, nullptr);
        alert->getButton (button).triggerClick();
        lyrntest::pumpMessages();
    }

    // Members are built in declaration order: the processor first, then the alert manager, the
    // error display that uses both, the chooser and its replacement, and last the panel, which
    // takes the library, alerts and error channel.
    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
    KvJuce_UPB_LookAndFeel lf { std::make_unique<UPB_StyleSheet>() };
    juce::Component owner;
    std::unique_ptr<KvJuce_UPB_AlertManager> alerts = std::make_unique<KvJuce_UPB_AlertManager> (&owner);
    // Error-channel messages arrive as one-button "ERROR" alerts on the same manager, so
    // openAlerts sees them together with the panel's own alerts.
    corvane::gui::ErrorAlertDisplay errorAlerts { processor->getPatchManager().getErrorChannel(), [this] (const juce::String& message)
                                                  { alerts->createAndShowAlert ({}, "ERROR", message, "OK", "", "", false, false); } };
    lyrntest::ScriptedFileChooser chooser;
    NativeBrowserFileChooser::ScopedReplacement scripted { chooser };
    KvJuce_UPB_ImpExp_Collection panel { &library(), library().getLibraryFile().getFullPathName(),
                                         processor->getPatchManager().getDirectoryList(), *alerts,
                                         &processor->getPatchManager().getErrorChannel() };
    juce::StringArray finished;

    static constexpr const char* codeFive = "WARNING: Please select a collection from the list.";
};

TEST_F (CollectionPanel, ExportDeleteAndImportBackIntoAnEmptyUserFolder)
{
    const auto collectionsBefore = panel.collectionList.getNumRows();
    EXPECT_GT (panel.collectionList.rowOf ("Voices"), 0);
    const auto voices = KvJuce_UPB_CollectionFile::entryNames (library().getLibraryTree(), "Voices");
    juce::Array<juce::ValueTree> patches;
    // Each Voices patch is read before anything is exported or deleted so the imported copies can
    // be compared against it.
    for (const auto& name : voices)
        patches.add (readPatch (juce::File (entry (name)["path"].toString())));

    select ("Voices");
    panel.exportButton.triggerClick();
    // The chosen name ends in ".backup" but the file written is "Strings.lyr4Col", so the
    // extension is replaced and the export name becomes "Strings".
    chooser.answer (desktop().getChildFile ("Strings.backup"));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 1; }));
    EXPECT_EQ (chooser.lastRequest().mode, BrowserFileChooser::Mode::saveFile);
    EXPECT_EQ (chooser.lastRequest().title, "Export your collection: Voices");
    const auto exported = desktop().getChildFile ("Strings.lyr4Col");
    ASSERT_TRUE (exported.existsAsFile());
    EXPECT_EQ (panel.getExportName(), "Strings");

    // Delete: the question first, then exactly this collection's files go to the bin.
    const auto factoryBefore = factoryFolder().findChildFiles (juce::File::findFiles, false).size();
    panel.deleteButton.triggerClick();
    EXPECT_EQ (openAlerts(), juce::StringArray ("WARNING: Move the selected collection to the trash?\nThis action cannot be undone."));
    EXPECT_TRUE (entry (voices[0]).isValid());
    // Button 0 is the confirmation; only after it do the entries and files go.
    press (0);
    EXPECT_TRUE (openAlerts().isEmpty());
    // The factory folder loses exactly two files, one per Voices patch.
    EXPECT_EQ (factoryFolder().findChildFiles (juce::File::findFiles, false).size(), factoryBefore - 2);
    for (const auto& name : voices)
    {
        EXPECT_FALSE (entry (name).isValid());
        // Each deleted patch lands in the data root's trash folder under its entry name plus
        // ".xml".
        EXPECT_TRUE (corvane::getDataRootTrashFolder().getChildFile (name + ".xml").existsAsFile()) << name;
    }
    EXPECT_EQ (panel.collectionList.rowOf ("Voices"), -1);
    EXPECT_EQ (panel.collectionList.getNumRows(), collectionsBefore - 1);
    EXPECT_EQ (panel.getSelectedCollection(), "");

    // Import the file back into an empty User folder.
    userFolder().createDirectory();
    panel.importButton.triggerClick();
    chooser.answer (exported);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 2; }));
    EXPECT_EQ (chooser.lastRequest().mode, BrowserFileChooser::Mode::openFile);
    EXPECT_EQ (chooser.lastRequest().title, "Import a collection");
    // The wildcard takes both spellings of the collection extension as well as ".cpt2" sample
    // archives.
    EXPECT_EQ (chooser.lastRequest().wildcard, "*.lyr4Col;*.Lyr4Col;*.cpt2");
    EXPECT_EQ (finished, juce::StringArray ("2/0/0"));
    EXPECT_TRUE (openAlerts().isEmpty());
    for (int i = 0; i < voices.size(); ++i)
        EXPECT_TRUE (readPatch (userFolder().getChildFile (voices[i] + ".xml")).isEquivalentTo (patches[i])) << voices[i];

    // A cancelled chooser does nothing.
    panel.importButton.triggerClick();
    chooser.cancel();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 3; }));
    // The cancel bumps the chooser's answer count to 3 but adds no import summary.
    EXPECT_EQ (finished.size(), 1);
}

TEST_F (CollectionPanel, WithoutASelectionExportAndDeleteAskForOne)
{
    struct Case { const char* what; std::function<void()> act; };
    const Case cases[] = {
        { "export", [this] { panel.exportButton.triggerClick(); } },
        { "delete", [this] { panel.deleteButton.triggerClick(); } },
        { "export from the column, nothing handed in", [this] { panel.exportCollection (true); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.act();
        EXPECT_EQ (openAlerts(), juce::StringArray (codeFive));
        // The warning is dismissed so the next case starts with no alert open.
        press (0);
    }

    // Handed in by the column's "Export", no row needs to be selected.
    panel.setSelectedCollection ("Voices");
    // Once a collection is handed in, exporting from the column skips the warning and goes
    // straight to the chooser.
    panel.exportCollection (true);
    EXPECT_TRUE (openAlerts().isEmpty());
    EXPECT_TRUE (chooser.isOpen());
}

// The answer deletes the collection the question was about, whatever the
// panel was handed meanwhile (the collection column's "Export" hands one).
TEST_F (CollectionPanel, TheDeleteQuestionsAnswerDeletesTheCollectionItAskedAbout)
{
    const auto count = [this] (const juce::String& collection)
    {
        return KvJuce_UPB_CollectionFile::entryNames (library().getLibraryTree(), collection).size();
    };
    const auto factory = count ("Factory");
    ASSERT_GT (count ("Voices"), 0);
    ASSERT_GT (factory, 0);

    select ("Voices");
    panel.deleteButton.triggerClick();
    ASSERT_EQ (openAlerts().size(), 1);
    // Handing in another collection while the question is open must not change what the answer
    // deletes.
    panel.setSelectedCollection ("Factory");
    press (0);

    EXPECT_EQ (count ("Voices"), 0);
    EXPECT_EQ (count ("Factory"), factory);
}

// A duplicate in an added folder has no entry, so the delete (by the
// library's entries) leaves it on disk: the alert after the delete names it,
// and only the files of the deleted collection.
TEST_F (CollectionPanel, TheDuplicatesADeleteLeavesOnDiskAreNamed)
{
    const auto voices = KvJuce_UPB_CollectionFile::entryNames (library().getLibraryTree(), "Voices");
    const auto factory = KvJuce_UPB_CollectionFile::entryNames (library().getLibraryTree(), "Factory");
    ASSERT_FALSE (voices.isEmpty());
    ASSERT_FALSE (factory.isEmpty());

    const auto added = root.folder.getChildFile ("Added");
    ASSERT_TRUE (added.createDirectory());
    // Both copies go into an added folder; the rebuild below sees them as duplicates of existing
    // entries, giving two.
    const auto voicesCopy = added.getChildFile ("My Pad One.xml"), factoryCopy = added.getChildFile ("Other.xml");
    ASSERT_TRUE (juce::File (entry (voices[0])["path"].toString()).copyFileTo (voicesCopy));
    ASSERT_TRUE (juce::File (entry (factory[0])["path"].toString()).copyFileTo (factoryCopy));
    auto& manager = processor->getPatchManager();
    manager.getDirectoryList().add (added);
    juce::Array<juce::File> scanned;
    library().rebuild (nullptr, manager.getDirectoryList(), scanned, manager.getLegacyFilter());
    ASSERT_EQ (library().getDuplicateList().size(), 2u);

    const struct
    {
        const char* collection;
        juce::StringArray alerts;
    } cases[] = {
        { "Voices", { "WARNING: 1 file(s) of the collection \"Voices\" stay on disk: they are duplicates, with no library entry "
                      "of their own, so the delete could not reach them.\nA later scan may list them again; move them to the "
                      "trash yourself to remove them.\n\n" + voicesCopy.getFullPathName() } },
        // Nothing of this collection stays: no alert.
        { "Dusk Tapes", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.collection);
        select (c.collection);
        panel.deleteButton.triggerClick();
        press (0);

        // Dusk Tapes also asks about its archive; button 1 keeps it, as in the archive test below.
        if (juce::String (c.collection) == "Dusk Tapes")
            press (1); // the archive stays

        // The collection's entries are gone whether or not a file stayed behind.
        EXPECT_TRUE (KvJuce_UPB_CollectionFile::entryNames (library().getLibraryTree(), c.collection).isEmpty());
        EXPECT_EQ (openAlerts(), c.alerts);

        // Any alerts left open are dismissed before the next case so its alert list starts empty.
        while (! openAlerts().isEmpty())
            press (0);
    }

    EXPECT_TRUE (voicesCopy.existsAsFile());
    // Both duplicates stay: Voices's because it has no entry, Factory's because Factory was never
    // deleted.
    EXPECT_TRUE (factoryCopy.existsAsFile());
}

TEST_F (CollectionPanel, AnExpansionsArchiveStaysUnlessTheSecondQuestionAgrees)
{
    // The archive's file name uses an underscore, and the question names it that way in quotes.
    const auto archive = root.libraryFolder().getChildFile ("Dusk_Tapes.cpt2");
    select ("Dusk Tapes");
    panel.deleteButton.triggerClick();
    press (0);

    // Asked before anything is deleted.
    const auto asked = openAlerts();
    ASSERT_EQ (asked.size(), 1);
    EXPECT_TRUE (asked[0].contains ("\"Dusk_Tapes\"")) << asked[0];
    // Right after the first confirmation the entries are still there, so the archive question
    // comes before any deletion.
    EXPECT_TRUE (entry ("Dusk Worn Strings").isValid());

    press (1); // "No"
    // Answering "No" still deletes the entries; only the archive and the expansion's patch files
    // are kept.
    EXPECT_FALSE (entry ("Dusk Worn Strings").isValid());
    EXPECT_TRUE (archive.existsAsFile());
    EXPECT_TRUE (factoryFolder().getChildFile ("Dusk Worn Strings.xml").existsAsFile()); // an expansion's patches keep their files
    // The library's archive-question callback is cleared once answered.
    EXPECT_EQ (library().confirmArchiveDeletion, nullptr);
}

TEST_F (CollectionPanel, AnUnwritableExportFolderGivesOneAlertAndNoFile)
{
    desktop().createDirectory();
    const auto inTheWay = desktop().getChildFile ("Folder");
    // A plain file named "Folder" sits where the export's folder would have to be, so the write
    // cannot succeed.
    inTheWay.replaceWithText ("a file, not a folder");

    select ("Voices");
    panel.exportButton.triggerClick();
    chooser.answer (inTheWay.getChildFile ("Strings.backup"));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == 1; }));
    EXPECT_EQ (openAlerts(), juce::StringArray ("ERROR: The collection could not be exported to "
                                                + inTheWay.getChildFile ("Strings.lyr4Col").getFullPathName() + "."));
    // The recursive count of 1 is "Folder" itself, so no partial export file was left on the
    // desktop.
    EXPECT_EQ (desktop().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1);
}

// A sample archive is imported behind the busy alert: checked, copied (the
// user's file stays where it is) and its factory patches counted on the
// worker; the summary follows once the copy is in place. An archive that does
// not open gives the library's own report as the one alert.
TEST_F (CollectionPanel, AnArchiveIsCopiedOnTheBusyTaskBehindItsAlert)
{
    const auto archive = desktop().getChildFile ("Dusk_Tapes.cpt2");
    archive.getParentDirectory().createDirectory();
    ASSERT_TRUE (root.libraryFolder().getChildFile ("Dusk_Tapes.cpt2").moveFileTo (archive));
    // Moving the archive out of the library folder and rebuilding means the import has to copy it
    // back in.
    processor->getPatchManager().rebuildLibrary (nullptr);

    const auto fake = desktop().getChildFile ("Broken.cpt2");
    fake.replaceWithText ("not an archive");

    struct Case { juce::File file; const char* summary; juce::String alert; };
    const Case cases[] = {
        { archive, "2/0/0", {} },
        { fake, "", "ERROR: The sample archive " + fake.getFullPathName().quoted() + " cannot be imported: " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        finished.clear();
        const auto answered = chooser.answered;
        panel.importButton.triggerClick();
        chooser.answer (c.file);
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered == answered + 1; }));

        // The chooser's answer only launched the work, behind the busy alert
        // (a failure's report may already be over it).
        EXPECT_TRUE (panel.importTask.isBusy());
        // The busy alert is the one with the panel's import title and a progress bar.
        const auto busyAlertUp = [this]
        {
            for (const auto& p : alerts->getPanels())
                if (auto* alert = dynamic_cast<KvJuce_UPB_Alert*> (p.get()))
                    if (alert->getTitle() == KvJuce_UPB_ImpExp_Collection::importTitle && alert->getProgressBar() != nullptr)
                        return true;
            return false;
        };
        EXPECT_TRUE (busyAlertUp());
        EXPECT_TRUE (finished.isEmpty());

        // The summary and any error alert are only checked once the task has finished.
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! panel.importTask.isBusy(); }));
        EXPECT_EQ (finished.joinIntoString (","), c.summary);
        const auto shown = openAlerts();
        EXPECT_EQ (shown.size(), c.alert.isEmpty() ? 0 : 1);
        if (c.alert.isNotEmpty() && shown.size() == 1)
        {
            // Only the prefix is compared because the library's own report follows the colon.
            EXPECT_TRUE (shown[0].startsWith (c.alert)) << shown[0];
        }
        while (alerts->getNewestAlert() != nullptr)
            press (0);
    }

    EXPECT_TRUE (archive.existsAsFile());
    // The copy in the library folder has the source's size, and the source stays on the desktop.
    EXPECT_EQ (root.libraryFolder().getChildFile ("Dusk_Tapes.cpt2").getSize(), archive.getSize());
    EXPECT_FALSE (root.libraryFolder().getChildFile ("Broken.cpt2").exists());
}

/** Answers every import with a set code, reporting first when asked, as the
    library does for its failures. */
struct CollectionPanelStandInLibrary : KvJuce_UPB_MDL_Manager
{
    using KvJuce_UPB_MDL_Manager::KvJuce_UPB_MDL_Manager;

    // Each call adds 3 imported and 1 invalid, so a successful import summarises as "3/1/0"; with
    // reportFirst it reports through the error channel before returning its code.
    ErrorFlag importCollection (const juce::File& file, int& imported, int& invalid, int& duplicates) override
    {
        files.add (file);
        if (reportFirst)
            report ("The sample archive could not be moved.");
        imported += 3;
        invalid += 1;
        return code;
    }

    ErrorFlag code = noError;
    bool reportFirst = false;
    juce::Array<juce::File> files;
};

TEST_F (CollectionPanel, EachImportResultGivesItsOneAlert)
{
    CollectionPanelStandInLibrary standIn (root.folder.getChildFile ("standin.corvane"), nullptr);
    standIn.setErrorChannel (&processor->getPatchManager().getErrorChannel());
    KvJuce_UPB_ImpExp_Collection importer (&standIn, {}, processor->getPatchManager().getDirectoryList(), *alerts,
                                           &processor->getPatchManager().getErrorChannel());
    juce::StringArray summaries;
    importer.onImportFinished = [&] (int i, int v, int d) { summaries.add (juce::String (i) + "/" + juce::String (v) + "/" + juce::String (d)); };

    const auto collection = desktop().getChildFile ("Theirs.lyr4Col");
    // The collection file names "Other Synth" as its instrument, the name the wrong-instrument
    // alert quotes.
    KvJuce_UPB_CollectionFile::write (juce::ValueTree (KvJuce_UPB_CollectionFile::collectionType,
                                                       { { "name", "Theirs" }, { "instrument", "Other Synth" } }), collection);
    const auto archive = desktop().getChildFile ("Bank_Two.cpt2");
    const auto exists = "WARNING: A collection already exists with the name: ";
    const auto exists2 = "\nTo avoid overwriting patches, please rename or remove the existing collection and try importing again.";

    struct Case { KvJuce_UPB_MDL_Manager::ErrorFlag code; juce::File file; bool reported; juce::String alert; const char* summary; };
    const Case cases[] = {
        { KvJuce_UPB_MDL_Manager::wrongInstrument, collection, false, "WARNING: The imported file belongs to a different instrument: Other Synth", "" },
        { KvJuce_UPB_MDL_Manager::notACollection, collection, false, "WARNING: The imported file is corrupted and cannot be read.", "" },
        { KvJuce_UPB_MDL_Manager::noUserDirectory, collection, false, "WARNING: Could not place the imported patches in User Directory.\n"
                                                                      "Please add a valid User Directory location and re-attempt the import.", "" },
        { KvJuce_UPB_MDL_Manager::collectionExists, collection, false, exists + juce::String ("Theirs") + exists2, "" },
        { KvJuce_UPB_MDL_Manager::collectionExists, archive, false, exists + juce::String ("Bank_Two") + exists2, "" },
        { KvJuce_UPB_MDL_Manager::importFailed, archive, false, "ERROR: There was a problem importing the file.\n"
                                                                "Please try again and contact support if the problem persists.", "" },
        { KvJuce_UPB_MDL_Manager::importFailed, archive, true, "ERROR: The sample archive could not be moved.", "" },
        { KvJuce_UPB_MDL_Manager::noError, collection, false, "", "3/1/0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.alert);
        summaries.clear();
        standIn.code = c.code;
        standIn.reportFirst = c.reported;
        importer.importButton.triggerClick();
        chooser.answer (c.file);
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return standIn.files.size() > 0; }));
        EXPECT_EQ (standIn.files, juce::Array<juce::File> { c.file }); // the chosen file, as it is
        standIn.files.clear();

        // Each case ends with at most one open alert, and a summary only on success.
        EXPECT_EQ (openAlerts(), c.alert.isEmpty() ? juce::StringArray() : juce::StringArray (c.alert));
        EXPECT_EQ (summaries.joinIntoString (","), c.summary);
        while (alerts->getNewestAlert() != nullptr)
            press (0);
    }
}

TEST_F (CollectionPanel, TheListHasEachNamedCollectionOnceInLibraryOrder)
{
    // Emptying Init's collection puts an empty name among the entries, which the list must leave
    // out.
    entry ("Init").setProperty ("collection", "", nullptr);
    auto extra = entry ("Dusk Organ Drift");
    // Moving another patch into Voices makes that name occur again among the entries, while the
    // list still shows it once.
    extra.setProperty ("collection", "Voices", nullptr);
    panel.refreshCollectionList();

    juce::StringArray rows;
    for (int i = 0; i < panel.collectionList.getNumRows(); ++i)
        rows.add (panel.collectionList.getRowName (i));
    // The rows match collectionNames in order and in count, with no empty row.
    EXPECT_EQ (rows, KvJuce_UPB_CollectionFile::collectionNames (library().getLibraryTree()));
    EXPECT_FALSE (rows.contains (""));
    EXPECT_EQ (rows.size(), KvJuce_UPB_CollectionFile::collectionNames (library().getLibraryTree()).size());
    EXPECT_EQ (panel.collectionList.getRowHeight(), 70);
}
