/*
 * Exercises the patch manager from end to end on PatchFixture's generated content: factory
 * indexing and loading, save and load round trips, rejected files and failed saves, parameter
 * resets on load, patch stepping, repair of the browser props, the bank references saved, when the
 * stored library file is rebuilt at start-up, FIFOs in scanned folders, two instances sharing one
 * library file, and creation of the save folder. Each test's processor is built once the fixture
 * has written the content. Because the library and props are read when an instance is constructed,
 * tests reset and remake the processor to simulate a new start. Recorder turns listener callbacks
 * into strings so that whole notification sequences can be compared.
 */
#include "browser/KvJuce_UPB_CollectionFile.h"
#include "browser/KvJuce_UPB_LibraryFilter.h"
#include "browser/KvJuce_UPB_SavePanelState.h"
#include "browser/RenameCollectionTask.h"
#include "core/CompressedValueTree.h"
#include "library/PatchFixture.h"

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#include <thread>

namespace
{
using lyrntest::PatchFixture;

/** Records the patch manager's notifications in order. */
struct Recorder : KvJuce_UniversalPatchManager::Listener
{
    // Events are appended in the order they are called; tests join them with commas to compare a
    // whole sequence at once.
    void patchAboutToLoad() override { events.add ("about"); }
    void patchLoaded() override      { events.add ("loaded"); }
    void patchSaved() override       { events.add ("saved"); }
    juce::StringArray events;
};

class PatchManager : public PatchFixture
{
protected:
    // Checks that each PARAM in the file matches the processor's plain value within 1e-4, with the
    // file's value snapped into the parameter's range first. The PARAM count must equal the
    // processor's parameter count, so a file with one missing or one extra fails. Finally, the
    // path and cpt of both layer instrument entries must match the manager's current parameter
    // data, so the layers' banks have followed the file.
    void expectMatchesFile (const juce::File& file)
    {
        const auto patch = readPatch (file);
        const auto data = patch.getChildWithName ("parameter_data");
        int params = 0;

        for (const auto& child : data)
        {
            if (child.hasType ("PARAM"))
            {
                ++params;
                const auto id = child["id"].toString();
                EXPECT_NEAR (plainValue (*processor, id), expectedValue (*processor, id, child["value"]), 1e-4f) << id << " in " << file.getFileName();
            }
        }

        EXPECT_EQ (params, processor->getParameters().size()) << file.getFileName();
        // The banks the patch names are the layers' banks now.
        const auto current = manager().getParameterData();

        for (auto* id : { "LayerAInstrument", "LayerBInstrument" })
        {
            const auto want = data.getChildWithProperty ("id", id), have = current.getChildWithProperty ("id", id);
            EXPECT_EQ (have["path"].toString(), want["path"].toString()) << id << " in " << file.getFileName();
            EXPECT_EQ (have["cpt"].toString(), want["cpt"].toString()) << id << " in " << file.getFileName();
        }
    }

    Lyrn2_PatchManager& manager() { return processor->getPatchManager(); }

    // The "NO TAG" type and the path property are both put in on purpose: the round-trip test
    // expects the saved types to omit "NO TAG" and the saved metadata to have no path.
    juce::ValueTree saveInput (const juce::String& name)
    {
        auto input = KvJuce_UPB_SavePanelState::createDefault();
        input.setProperty ("name", name, nullptr);
        input.setProperty ("author", "Tester", nullptr);
        input.setProperty ("collection", "Mine", nullptr);
        input.setProperty ("path", "/not/for/metadata", nullptr);
        KvJuce_UPB_SavePanelState::setTags (input, "types", { "Evolving", "NO TAG", "Sweep" });
        return KvJuce_UPB_SavePanelState::makeSaveInput (input);
    }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
};
} // namespace

// Every factory spec appears once in the library, and selecting it by name makes its file current
// and loads it exactly as written.
TEST_F (PatchManager, FactoryPatchesAreIndexedAndLoadAsWritten)
{
    // Start-up loads the factory patch in every format but AAX.
    EXPECT_EQ (manager().getCurrentPatchName(), "Z Evizev Ivevid");
    // The AAX-wrapped instance is temporary and is destroyed at the end of the statement; it is
    // expected to start with no current patch.
    EXPECT_EQ (makeProcessor (juce::AudioProcessor::wrapperType_AAX)->getPatchManager().getCurrentPatchName(), "");

    const auto specs = content::ContentGenerator::factoryPatches();
    // The count is equal because the fixture wrote no user patches.
    ASSERT_EQ (manager().getLibraryTree().getNumChildren(), (int) specs.size());

    for (const auto& spec : specs)
    {
        manager().selectPatchByName (spec.name);
        const auto file = factoryFolder().getChildFile (spec.name + ".xml");
        EXPECT_EQ (manager().getCurrentPatchName(), spec.name);
        EXPECT_EQ (manager().getCurrentPatchPath(), file.getFullPathName());
        expectMatchesFile (file);
    }

    // Something to filter on in each column.
    juce::StringArray collections, categories, types, timbres;
    // Types and timbres are stored as indexed properties (types0, types1, …), and each loop stops
    // at the first missing index. The minimum counts guarantee distinct values to filter on in
    // each browser column.
    for (const auto& entry : manager().getLibraryTree())
    {
        collections.addIfNotAlreadyThere (entry["collection"].toString());
        categories.addIfNotAlreadyThere (entry["category"].toString());
        for (int i = 0; entry.hasProperty ("types" + juce::String (i)); ++i)
            types.addIfNotAlreadyThere (entry["types" + juce::String (i)].toString());
        for (int i = 0; entry.hasProperty ("timbres" + juce::String (i)); ++i)
            timbres.addIfNotAlreadyThere (entry["timbres" + juce::String (i)].toString());
    }
    EXPECT_GE (collections.size(), 3);
    EXPECT_GE (categories.size(), 4);
    EXPECT_GE (types.size(), 3);
    EXPECT_GE (timbres.size(), 3);
}

TEST_F (PatchManager, AnInstanceBuiltOffTheMessageThreadStartsWithTheFactoryPatch)
{
    // Hosts build instances on threads other than the message thread; the
    // library scanned at construction must be there for the factory patch.
    processor.reset();
    // Deleting the library file forces the instance built on the other thread to scan the folders
    // during its construction.
    corvane::getMetadataLibraryFile().deleteFile();

    std::unique_ptr<Lyrn2AudioProcessor> built;
    // The thread is joined before any checks run, so the instance has been fully constructed.
    std::thread host ([&] { built = makeProcessor(); });
    host.join();

    EXPECT_EQ (built->getPatchManager().getCurrentPatchName(), "Z Evizev Ivevid");
    // Its selections were not recorded in the undo history, which only the
    // message thread may touch.
    EXPECT_FALSE (built->getUndoManager().canUndo());
    EXPECT_EQ (built->getPatchManager().getLibraryTree().getNumChildren(),
               (int) content::ContentGenerator::factoryPatches().size());
    // The layers' banks follow once the message thread has run.
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return built->getBankManager().getSelectedBank (0).isValid(); }));
}

// The generator must write only into the temporary data root: one name per spec, and no library or
// props file. The data root must still be the temporary folder afterwards.
TEST (FactoryPatchGenerator, LeavesNoInstrumentFilesInTheDataRoot)
{
    lyrntest::TempDataRoot root;
    juce::StringArray written;
    ASSERT_TRUE (content::ContentGenerator::writeFactoryPatches (juce::File (corvane::getFactoryPatchesFolder()), written));
    EXPECT_EQ (written.size(), (int) content::ContentGenerator::factoryPatches().size());
    EXPECT_FALSE (corvane::getMetadataLibraryFile().exists());
    EXPECT_FALSE (corvane::getPropsFile().exists());
    EXPECT_EQ (corvane::getDataRoot(), root.folder);
}

TEST_F (PatchManager, SaveThenLoadRoundTripsEveryParameterAndBothLayers)
{
    auto& tree = processor->getValueTreeState();
    // Normalised values are set away from Init's values so that the reload at 441 is seen to
    // restore them.
    tree.getParameter ("MasterGain")->setValueNotifyingHost (0.31f);
    tree.getParameter ("LayerBFilterCutoff")->setValueNotifyingHost (0.77f);
    tree.getParameter ("ChorusMode")->setValueNotifyingHost (1.0f);

    Recorder recorder;
    manager().addListener (&recorder);
    ASSERT_TRUE (manager().savePatch (saveInput ("My Pad"), userFolder().getFullPathName()));
    const auto file = userFolder().getChildFile ("My Pad.xml");

    // A save under a new name is expected to notify loaded, about-to-load and loaded, with no
    // saved event. The saved event appears only when the save overwrites the current patch's file
    // (447).
    EXPECT_EQ (recorder.events.joinIntoString (","), "loaded,about,loaded");
    EXPECT_EQ (manager().getCurrentPatchPath(), file.getFullPathName());
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));

    const auto metadata = readPatch (file).getChildWithName ("metadata");
    // "NO TAG" is dropped, and the list is stored with a trailing comma.
    EXPECT_EQ (metadata["types"].toString(), "Evolving,Sweep,");
    EXPECT_EQ (metadata["author"].toString(), "Tester");
    EXPECT_FALSE (metadata.hasProperty ("path"));
    const auto savedData = readPatch (file).getChildWithName ("parameter_data");
    EXPECT_EQ (savedData.getChildWithProperty ("id", "LayerAInstrument")["path"].toString(), "Library/Strata/Strings");
    EXPECT_EQ (savedData.getChildWithProperty ("id", "LayerBInstrument")["path"].toString(), "Library/Vellum/Choir");
    EXPECT_EQ (manager().getLibrary().getSelectedEntry()["name"].toString(), "My Pad");

    manager().selectPatchByName ("Init");
    // Init is confirmed to differ from the saved MasterGain; otherwise the reload check that
    // follows would pass even if nothing was loaded.
    EXPECT_NE (plainValue (*processor, "MasterGain"), expectedValue (*processor, "MasterGain", readPatch (file).getChildWithName ("parameter_data").getChildWithProperty ("id", "MasterGain")["value"]));
    manager().selectPatchByName ("My Pad");
    expectMatchesFile (file);

    // Saving over the current patch's file ends with patchSaved.
    recorder.events.clear();
    ASSERT_TRUE (manager().savePatch (saveInput ("My Pad"), userFolder().getFullPathName()));
    EXPECT_EQ (recorder.events.joinIntoString (","), "loaded,about,loaded,saved");
    manager().removeListener (&recorder);

    // A collection rename rewrites the file in place with the entry's collection.
    auto entry = manager().getLibraryTree().getChildWithProperty ("name", "My Pad").createCopy();
    entry.setProperty ("collection", "Renamed", nullptr);
    // Copying the entry into the folder that already holds it rewrites the file in place. The
    // parameter data must stay equal to the data captured before the rename.
    ASSERT_TRUE (manager().copyPatchToFolder (entry, userFolder().getFullPathName()));
    const auto rewritten = readPatch (file);
    EXPECT_EQ (rewritten.getChildWithName ("metadata")["collection"].toString(), "Renamed");
    EXPECT_TRUE (rewritten.getChildWithName ("parameter_data").isEquivalentTo (savedData));
}

// Rejected files and failed saves must leave the current patch, its path and the parameter values
// unchanged, and each must report an error.
TEST_F (PatchManager, BadFilesAndFailedSavesChangeNothingAndReport)
{
    manager().selectPatchByName ("Vellum Air Choir");
    const auto gain = plainValue (*processor, "MasterGain");
    const auto path = manager().getCurrentPatchPath();
    auto& errors = manager().getErrorChannel();

    // Both broken patches are derived from Init: one has MasterGain set to "nan", the other has no
    // parameter_data.
    auto nanPatch = readPatch (factoryFolder().getChildFile ("Init.xml"));
    nanPatch.getChildWithName ("parameter_data").getChildWithProperty ("id", "MasterGain").setProperty ("value", "nan", nullptr);
    auto noData = readPatch (factoryFolder().getChildFile ("Init.xml"));
    noData.removeChild (noData.getChildWithName ("parameter_data"), nullptr);

    const auto folder = root.folder.getChildFile ("bad");
    folder.createDirectory();
    // The files are plain text, a wrong root tag, and a duplicated attribute, all of which must be
    // rejected whole.
    folder.getChildFile ("text.xml").replaceWithText ("this is not xml");
    folder.getChildFile ("root.xml").replaceWithText ("<preset><parameter_data/></preset>");
    folder.getChildFile ("twice.xml").replaceWithText ("<patch><parameter_data>\r\n"
                                                      "<PARAM id=\"MasterGain\" value=\"0.1\" value=\"0.9\"/></parameter_data></patch>");
    KvJuce_UniversalPatchManager::writePatchFile (noData, folder.getChildFile ("nodata.xml"));
    KvJuce_UniversalPatchManager::writePatchFile (nanPatch, folder.getChildFile ("nan.xml"));

    // A processing instruction followed by text inside an element: the parser
    // would never return.
    folder.getChildFile ("inner.xml").replaceWithText ("<?xml version=\"1.0\"?>\r\n<patch><parameter_data>\r\n"
                                                      "<?xml version=\"1.0\"?>/></parameter_data></patch>");

    // Every load must keep the previous path, name and MasterGain, and the last error must name
    // the file.
    for (auto* name : { "text.xml", "root.xml", "nodata.xml", "twice.xml", "inner.xml" })
    {
        errors.clear();
        manager().loadPatchFile (folder.getChildFile (name).getFullPathName());
        EXPECT_EQ (manager().getCurrentPatchPath(), path) << name;
        EXPECT_EQ (manager().getCurrentPatchName(), "Vellum Air Choir") << name;
        EXPECT_EQ (plainValue (*processor, "MasterGain"), gain) << name;
        EXPECT_TRUE (errors.getLastMessage().contains (name)) << name;
    }

    // A value that is no number never reaches the parameter.
    errors.clear();
    // MasterGain is set to 0.4 first, so that any value taken from the "nan" text would show up as
    // a change.
    processor->getValueTreeState().getParameter ("MasterGain")->setValueNotifyingHost (0.4f);
    manager().loadPatchFile (folder.getChildFile ("nan.xml").getFullPathName());
    EXPECT_FLOAT_EQ (processor->getValueTreeState().getParameter ("MasterGain")->getValue(), 0.4f);
    EXPECT_TRUE (errors.getLastMessage().contains ("MasterGain"));

    // Failed saves: the current patch stays, nothing is written outside the folder.
    manager().selectPatchByName ("Vellum Air Choir");
    // A regular file stands where a folder would have to be created, so saving into "sub" beneath
    // it cannot succeed.
    const auto blocker = root.folder.getChildFile ("a-file");
    blocker.replaceWithText ("x");

    struct Case { const char* name; juce::String folder; };
    // The rejected names contain a parent reference, a separator, a tab, the reserved device name
    // CON, or only spaces; the last case has a valid name but a folder that cannot exist. Each
    // save must return false, keep the current patch and report an error.
    for (const auto& c : { Case { "../escape", userFolder().getFullPathName() },
                           Case { "a/b", userFolder().getFullPathName() },
                           Case { "tab\there", userFolder().getFullPathName() },
                           Case { "CON", userFolder().getFullPathName() },
                           Case { "  ", userFolder().getFullPathName() },
                           Case { "Fine", blocker.getChildFile ("sub").getFullPathName() } })
    {
        errors.clear();
        EXPECT_FALSE (manager().savePatch (saveInput (c.name), c.folder)) << c.name;
        EXPECT_EQ (manager().getCurrentPatchName(), "Vellum Air Choir") << c.name;
        EXPECT_EQ (manager().getCurrentPatchPath(), path) << c.name;
        EXPECT_TRUE (errors.getLastMessage().isNotEmpty()) << c.name;
    }

    // "../escape" would resolve to a file beside the User folder, so that file must not exist.
    EXPECT_FALSE (userFolder().getSiblingFile ("escape.xml").exists());
    // The failed save must add no library entry named Fine.
    EXPECT_FALSE (manager().getLibrary().nameExists (juce::ValueTree ("x", { { "name", "Fine" } })));
}

TEST_F (PatchManager, FileLoadResetsUnlistedParametersButNotLockedOnes)
{
    auto& tree = processor->getValueTreeState();
    // Solo mode, two mix values and PhaserLock are set first, so the load's effect on each of them
    // can be seen.
    processor->getPerInstanceSettings().setProperty ("SOLO_MODE", 1, nullptr);
    tree.getParameter ("ChorusMix")->setValueNotifyingHost (0.9f);
    tree.getParameter ("PhaserMix")->setValueNotifyingHost (0.9f);
    processor->getPerInstanceSettings().setProperty ("PhaserLock", true, nullptr);

    auto patch = KvJuce_UniversalPatchManager::createEmptyPatch();
    patch.getChildWithName ("metadata").setProperty ("name", "Only Gain", nullptr);
    // The file lists only MasterGain, with the value "5.0", which lies outside the parameter's
    // range.
    patch.getChildWithName ("parameter_data").appendChild (juce::ValueTree ("PARAM", { { "id", "MasterGain" }, { "value", "5.0" } }), nullptr);
    const auto file = root.folder.getChildFile ("only.xml");
    KvJuce_UniversalPatchManager::writePatchFile (patch, file);

    Recorder recorder;
    manager().addListener (&recorder);
    manager().loadPatchFile (file.getFullPathName());
    manager().removeListener (&recorder);

    // Loading a file notifies about-to-load and then loaded, with no saved event.
    EXPECT_EQ (recorder.events.joinIntoString (","), "about,loaded");
    EXPECT_EQ (tree.getParameter ("MasterGain")->getValue(), 1.0f); // out of range: snapped
    // ChorusMix is not in the file, so it goes back to its default value.
    EXPECT_EQ (tree.getParameter ("ChorusMix")->getValue(), tree.getParameter ("ChorusMix")->getDefaultValue());
    // PhaserMix keeps 0.9 because PhaserLock is set.
    EXPECT_FLOAT_EQ (tree.getParameter ("PhaserMix")->getValue(), 0.9f);
    // The load sets SOLO_MODE to -1, and both layers are audible afterwards.
    EXPECT_EQ ((int) processor->getPerInstanceSettings()["SOLO_MODE"], -1);
    EXPECT_TRUE (processor->isLayerAudible (0) && processor->isLayerAudible (1));
}

TEST_F (PatchManager, StepPatchFollowsLibraryOrderWithoutWrapping)
{
    auto& library = manager().getLibraryTree();
    const auto first = library.getChild (0)["name"].toString();
    const auto second = library.getChild (1)["name"].toString();
    const auto last = library.getChild (library.getNumChildren() - 1)["name"].toString();

    manager().selectPatchByName (first);
    // Stepping back from the first patch, or forward from the last, stays put: stepping does not
    // wrap.
    manager().stepPatch (-1);
    EXPECT_EQ (manager().getCurrentPatchName(), first);
    manager().stepPatch (1);
    EXPECT_EQ (manager().getCurrentPatchName(), second);

    manager().selectPatchByName (last);
    manager().stepPatch (1);
    EXPECT_EQ (manager().getCurrentPatchName(), last);

    // After a search, "NextPatch" and "PrevPatch" walk the patch column's rows.
    KvJuce_UPB_LibraryFilter column (library, nullptr, nullptr);
    column.rebuildColumns();
    // Choosing the first collection row and entering the search text narrows the patch column to
    // the five names asserted below.
    column.selectColumnRows (KvJuce_UPB_LibraryFilter::collectionColumn, { 0 });
    column.setSearchFieldText ("~s");
    ASSERT_EQ (column.getPatchNames(), (juce::StringArray { "Choir Over Bass", "Dusk Organ Drift", "Dusk Worn Strings",
                                                            "Strata Bright Section", "Strata Low Ensemble" }));
    // With a browse list set, NextPatch and PrevPatch move within those rows. They stay put at
    // either end and do nothing for a patch that is not in the list.
    manager().setBrowseList (column.getPatchRows());
    auto& midi = processor->getMidiCCManager();

    struct Step { const char* from; const char* action; const char* to; };
    const Step steps[] = {
        { "Dusk Worn Strings", "NextPatch", "Strata Bright Section" },
        { "Dusk Worn Strings", "PrevPatch", "Dusk Organ Drift" },
        { "Choir Over Bass", "PrevPatch", "Choir Over Bass" },
        { "Strata Low Ensemble", "NextPatch", "Strata Low Ensemble" },
        { "Init", "NextPatch", "Init" }, // not in the column
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.from) + " " + step.action);
        manager().selectPatchByName (step.from);
        ASSERT_TRUE (midi.performAction (step.action, 1.0f));
        EXPECT_EQ (manager().getCurrentPatchName(), step.to);
    }

    // An empty browse list makes the actions step through the library order again.
    manager().setBrowseList ({});
    manager().selectPatchByName (first);
    midi.performAction ("NextPatch", 1.0f);
    EXPECT_EQ (manager().getCurrentPatchName(), second);
}

TEST_F (PatchManager, BrowserStateDefaultsAndWhatADamagedPropsFileLacks)
{
    const auto fresh = manager().getUPBProps();
    // The default sort id in fresh props is expected to be 4.
    EXPECT_EQ ((int) fresh->getChildWithName ("PatchSortState")["id"], 4);

    // A props file that lost children and a property, with a sort and one slot of its own.
    auto props = fresh->createCopy();
    // The damaged copy lacks a whole child, the state property of another, and slots 1 and 128. It
    // also carries its own sort id of 2 and an assignment in Slot2.
    props.removeChild (props.getChildWithName ("QsConfimationState"), nullptr);
    props.getChildWithName ("ProgChangeOverwriteState").removeProperty ("state", nullptr);
    props.getChildWithName ("PatchSortState").setProperty ("id", 2, nullptr);
    auto slots = props.getChildWithName ("ProgChangeSlots");
    slots.getChildWithName ("Slot2").setProperty ("assigned_patch", "Init", nullptr);
    slots.removeChild (slots.getChildWithName ("Slot1"), nullptr);
    slots.removeChild (slots.getChildWithName ("Slot128"), nullptr);

    struct Case { const char* what; juce::ValueTree props; };
    const Case cases[] = {
        { "damaged", props },
        { "no slots at all", [&] { auto p = props.createCopy(); p.removeChild (p.getChildWithName ("ProgChangeSlots"), nullptr); return p; }() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.reset();
        // The tree is wrapped in a "props" root and saved compressed before a new instance reads
        // it at construction.
        juce::ValueTree file ("props");
        file.appendChild (c.props.createCopy(), nullptr);
        ASSERT_TRUE (corvane::saveCompressedValueTree (file, corvane::getPropsFile()));
        processor = makeProcessor();

        const auto read = *manager().getUPBProps();
        // Missing states come back as true, stored as a bool var.
        EXPECT_TRUE ((bool) read.getChildWithName ("QsConfimationState")["state"]);
        EXPECT_TRUE (read.getChildWithName ("QsConfimationState")["state"].isBool());
        EXPECT_TRUE ((bool) read.getChildWithName ("ProgChangeOverwriteState")["state"]);
        EXPECT_EQ ((int) read.getChildWithName ("PatchSortState")["id"], 2);

        const auto readSlots = read.getChildWithName ("ProgChangeSlots");
        // The slot list is rebuilt as exactly 128 children in order Slot1 to Slot128. Slot2 keeps
        // Init only when a slot list was there to read.
        ASSERT_EQ (readSlots.getNumChildren(), 128);

        for (int i = 0; i < 128; ++i)
            EXPECT_EQ (readSlots.getChild (i).getType().toString(), "Slot" + juce::String (i + 1));

        EXPECT_EQ (readSlots.getChild (0)["assigned_patch"].toString(), "Empty");
        EXPECT_EQ (readSlots.getChild (1)["assigned_patch"].toString(), c.props.getChildWithName ("ProgChangeSlots").isValid() ? "Init" : "Empty");
    }
}

TEST_F (PatchManager, SavesWriteTheBanksThePatchHad)
{
    // A patch whose B bank is not installed keeps that reference.
    const auto original = factoryFolder().getChildFile ("Z Evizev Ivevid.xml");
    auto missingB = readPatch (original);
    missingB.getChildWithName ("metadata").setProperty ("name", "Missing B", nullptr);
    missingB.getChildWithName ("parameter_data").getChildWithProperty ("id", "LayerBInstrument").setProperty ("path", "Library/Gone/Away", nullptr);
    ASSERT_TRUE (userFolder().createDirectory());
    const auto missingFile = userFolder().getChildFile ("Missing B.xml");
    ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (missingB, missingFile));

    auto& banks = processor->getBankManager();
    // A library rebuild between loading and saving must leave both layers on their banks with no
    // pending bank jobs.
    const auto refresh = [this, &banks]
    {
        const auto a = banks.getSelectedBank (0)["path"].toString(), b = banks.getSelectedBank (1)["path"].toString();
        manager().rebuildLibrary (nullptr);
        lyrntest::pumpMessages();

        // The samples keep playing, so the banks stay selected, with no new load.
        EXPECT_EQ (banks.getSelectedBank (0)["path"].toString(), a);
        EXPECT_EQ (banks.getSelectedBank (1)["path"].toString(), b);
        EXPECT_EQ (banks.getNumPendingJobs(), 0);
    };

    struct Case { const char* name; juce::File loaded; std::function<void()> between; };

    for (const auto& c : { Case { "refresh, then save", original, refresh },
                           Case { "a missing B bank, then save", missingFile, [] {} } })
    {
        SCOPED_TRACE (c.name);
        manager().loadPatchFile (c.loaded.getFullPathName());
        // The test waits until the load's bank jobs have finished, so the save sees the settled
        // banks.
        ASSERT_TRUE (lyrntest::pumpUntil ([&banks] { return banks.getNumPendingJobs() == 0; }));
        c.between();

        // Both cases save under the same name, so the second overwrites the first file.
        ASSERT_TRUE (manager().savePatch (saveInput ("Saved Again"), userFolder().getFullPathName()));
        lyrntest::pumpMessages();

        const auto saved = readPatch (userFolder().getChildFile ("Saved Again.xml")).getChildWithName ("parameter_data");
        const auto loaded = readPatch (c.loaded).getChildWithName ("parameter_data");

        // Each layer instrument entry in the saved file must equal the loaded file's entry; for
        // Missing B this keeps "Library/Gone/Away".
        for (auto* id : { "LayerAInstrument", "LayerBInstrument" })
        {
            EXPECT_TRUE (saved.getChildWithProperty ("id", id).isEquivalentTo (loaded.getChildWithProperty ("id", id)))
                << id << ": " << saved.getChildWithProperty ("id", id).toXmlString();
        }
    }
}

TEST_F (PatchManager, ADamagedLibraryFileIsRebuiltAtStartAndKeptOnce)
{
    const auto file = corvane::getMetadataLibraryFile();

    // The second start finds the same damage (a folder it may not write, say):
    // still one copy of it.
    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE (start);
        processor.reset();
        ASSERT_TRUE (file.replaceWithText ("a damaged library"));
        processor = makeProcessor();

        // The start rebuilds a valid MD_LIB tree from the folders, loads the factory patch and
        // reports the rebuild.
        EXPECT_EQ (manager().getCurrentPatchName(), "Z Evizev Ivevid");
        EXPECT_EQ (manager().getLibraryTree().getNumChildren(), (int) content::ContentGenerator::factoryPatches().size());
        EXPECT_TRUE (corvane::loadCompressedValueTree (file).hasType ("MD_LIB"));
        EXPECT_TRUE (manager().getErrorChannel().getMessages().joinIntoString ("\n").contains ("rebuilt"));

        // Exactly one .unreadable copy holding the damaged text must exist after each start, so a
        // second start does not add another.
        const auto copies = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.unreadable");
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (copies[0].loadFileAsString(), "a damaged library");
    }
}

// FIFOs are POSIX only.
#if ! JUCE_WINDOWS
TEST_F (PatchManager, AFifoNamedLikeAnArchiveOrAPatchIsListedAndNeverWaitedFor)
{
    processor.reset();
    // Deleting the library file makes the start scan both the archive and patch folders, where the
    // FIFOs are.
    corvane::getMetadataLibraryFile().deleteFile(); // the start scans the patch folders too
    ASSERT_TRUE (userFolder().createDirectory());
    const auto archive = root.libraryFolder().getChildFile ("Fifo.cpt2"), patch = userFolder().getChildFile ("Fifo.xml");

    // mkfifo returns 0 on success; 0600 lets only the owner read and write.
    for (const auto& fifo : { archive, patch })
        ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    juce::WaitableEvent started;
    // The processor is built on another thread so that a blocked open can be detected by the
    // 30-second timeout instead of hanging the test.
    std::thread host ([&] { processor = makeProcessor(); started.signal(); });
    const bool inTime = started.wait (30000); // a reader blocked on a FIFO waits for ever

    // With O_NONBLOCK, opening a FIFO for writing succeeds only while a reader has it open.
    // Closing that writer gives the blocked reader end-of-file, so host.join() below can return.
    if (! inTime)
        for (const auto& fifo : { archive, patch })
            if (const auto fd = open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                close (fd); // lets a blocked reader see the end

    host.join();
    ASSERT_TRUE (inTime) << "the instance waited on a FIFO";

    // The archive FIFO must appear as a scan problem whose message contains "regular", and the
    // patch FIFO must be on the invalid list. The factory patch must still be current.
    const auto problems = processor->getBankManager().getScanProblems();
    EXPECT_TRUE (std::any_of (problems.begin(), problems.end(), [&] (const auto& p)
    {
        return p.path == archive.getFullPathName() && p.message.contains ("regular");
    }));

    const auto& invalid = manager().getLibrary().getInvalidList();
    EXPECT_NE (std::find (invalid.begin(), invalid.end(), patch.getFullPathName()), invalid.end());
    EXPECT_EQ (manager().getCurrentPatchName(), "Z Evizev Ivevid");
}
#endif

// A library written before the factory content was installed (a host scanned
// the plug-in first), or before it was updated, or before a bank its patches
// need was there (a drive mounted late, banks installed after the patches, an
// imported archive whose summary was never answered), is rebuilt at the next
// start, so the new content shows and the start patch plays; an unchanged
// factory folder and set of banks cost no rebuild.
TEST_F (PatchManager, ALibraryBuiltBeforeTheFactoryContentChangedIsRebuiltAtStart)
{
    const auto libraryFile = corvane::getMetadataLibraryFile();
    const auto dusk = root.libraryFolder().getChildFile ("Dusk_Tapes.cpt2");
    const auto downloads = root.folder.getChildFile ("Downloads");
    const auto catalogueFile = corvane::getBankCatalogueFile();
    const auto showsDusk = [] (const juce::ValueTree& lib) { return lib.getChildWithProperty ("name", "Dusk Worn Strings").isValid(); };

    // A start while the Dusk banks are missing leaves their patches out.
    const auto startWithoutDusk = [&] (std::function<void()> hide)
    {
        hide();
        processor = makeProcessor();
        EXPECT_FALSE (showsDusk (manager().getLibraryTree()));
        processor.reset();
    };
    const auto moveDuskAside = [&]
    {
        ASSERT_TRUE (downloads.createDirectory());
        ASSERT_TRUE (dusk.moveFileTo (downloads.getChildFile (dusk.getFileName())));
    };
    const auto factoryCount = (int) content::ContentGenerator::factoryPatches().size();
    // ASSERT inside this lambda only returns from the lambda, so a failed write is reported
    // without ending the test.
    const auto rewriteFactoryPatch = [] (const juce::String& file, const juce::String& name, const juce::String& category)
    {
        auto patch = readPatch (factoryFolder().getChildFile ("Init.xml"));
        patch.getChildWithName ("metadata").setProperty ("name", name, nullptr);
        patch.getChildWithName ("metadata").setProperty ("category", category, nullptr);
        ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (patch, factoryFolder().getChildFile (file)));
    };

    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<bool (const juce::ValueTree& library)> shows;
    };

    const Case cases[] = {
        { "written before the content was installed",
          [&] { ASSERT_TRUE (corvane::saveCompressedValueTree (juce::ValueTree ("MD_LIB"), libraryFile)); },
          [&] (const juce::ValueTree& lib) { return lib.getNumChildren() == factoryCount; } },
        { "a factory patch updated since",
          [&] { rewriteFactoryPatch ("Init.xml", "Init", "Updated"); },
          [] (const juce::ValueTree& lib) { return lib.getChildWithProperty ("name", "Init")["category"] == juce::var ("Updated"); } },
        { "a factory patch added since",
          [&] { rewriteFactoryPatch ("Added.xml", "Added Later", "Pad"); },
          [] (const juce::ValueTree& lib) { return lib.getChildWithProperty ("name", "Added Later").isValid(); } },
        { "a bank installed after the patches",
          [&]
          {
              startWithoutDusk (moveDuskAside);
              ASSERT_TRUE (downloads.getChildFile (dusk.getFileName()).moveFileTo (dusk));
          },
          showsDusk },
        { "the bank catalogue completed since",
          [&]
          {
              const auto full = corvane::loadCompressedValueTree (catalogueFile);
              startWithoutDusk ([&]
              {
                  auto partial = full.createCopy();
                  partial.removeChild (partial.getChildWithProperty ("name", "Dusk_Tapes"), nullptr);
                  ASSERT_TRUE (corvane::saveCompressedValueTree (partial, catalogueFile));
              });
              ASSERT_TRUE (corvane::saveCompressedValueTree (full, catalogueFile));
          },
          showsDusk },
        { "an archive imported, its summary never answered",
          [&]
          {
              startWithoutDusk (moveDuskAside);
              processor = makeProcessor();
              int imported = 0, invalid = 0, duplicates = 0;
              EXPECT_EQ (manager().getLibrary().importCollection (downloads.getChildFile (dusk.getFileName()), imported, invalid, duplicates),
                         KvJuce_UPB_MDL_Manager::noError);
              EXPECT_TRUE (dusk.existsAsFile());
              processor.reset(); // the editor closed before "OK": no refresh
          },
          showsDusk },
        { "a factory patch added from outside after a heart of ours",
          [&]
          {
              processor = makeProcessor();
              EXPECT_EQ (manager().setPatchFavourite (manager().getLibraryTree().getChildWithProperty ("name", "Init"), true), "Init");
              processor.reset();
              rewriteFactoryPatch ("Added.xml", "Added Later", "Pad");
          },
          [] (const juce::ValueTree& lib) { return lib.getChildWithProperty ("name", "Added Later").isValid(); } },
        { "nothing changed: the stored library is used as it is",
          [&]
          {
              // The stored library gets a note that a rebuild would drop, so its survival proves
              // the file was used as it is.
              auto stored = corvane::loadCompressedValueTree (libraryFile);
              stored.getChildWithProperty ("name", "Init").setProperty ("notes", "kept", nullptr);
              ASSERT_TRUE (corvane::saveCompressedValueTree (stored, libraryFile));
          },
          [] (const juce::ValueTree& lib) { return lib.getChildWithProperty ("name", "Init")["notes"] == juce::var ("kept"); } },
    };

    // The cases run in order, and each start leaves the library file the next case begins from.
    // Both the live tree and the saved file must show the change, the factory patch must load, and
    // no error may be reported.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.reset();
        c.change();
        processor = makeProcessor();

        EXPECT_TRUE (c.shows (manager().getLibraryTree()));
        EXPECT_TRUE (c.shows (corvane::loadCompressedValueTree (libraryFile)));
        EXPECT_EQ (manager().getCurrentPatchName(), Lyrn2AudioProcessor::factoryPatchName);
        EXPECT_EQ (manager().getErrorChannel().getMessages().size(), 0) << manager().getErrorChannel().getMessages().joinIntoString ("\n");
    }

    // Without the start patch the instance says why it is silent.
    processor.reset();
    // With the factory start patch deleted, the start expects no current patch and one message
    // naming the patch, the word "silent" and the factory folder.
    ASSERT_TRUE (factoryFolder().getChildFile (juce::String (Lyrn2AudioProcessor::factoryPatchName) + ".xml").deleteFile());
    processor = makeProcessor();
    EXPECT_EQ (manager().getCurrentPatchName(), "");
    const auto messages = manager().getErrorChannel().getMessages();
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].contains (Lyrn2AudioProcessor::factoryPatchName) && messages[0].contains ("silent")) << messages[0];
    EXPECT_TRUE (messages[0].contains (factoryFolder().getFullPathName()));
}

// Our own writes into the factory folder are no change from outside: after a
// heart, a save over a factory patch, a deletion, a collection rename or
// invalid files trashed, the next start uses the stored library as it is
// (the mark left in it survives), with the write in it.
TEST_F (PatchManager, OurOwnWritesIntoTheFactoryFolderRebuildNothingAtStart)
{
    const auto libraryFile = corvane::getMetadataLibraryFile();
    // The lambda reads whichever processor is current at the time it is called.
    const auto entry = [this] (const juce::String& name) { return manager().getLibraryTree().getChildWithProperty ("name", name); };

    struct Case
    {
        const char* name;
        std::function<void()> write;
        std::function<bool (const juce::ValueTree& lib)> shows;
    };

    const Case cases[] = {
        { "a heart on a factory patch",
          [&] { EXPECT_EQ (manager().setPatchFavourite (entry ("Init"), true), "Init"); },
          [] (const juce::ValueTree& lib) { return (int) lib.getChildWithProperty ("name", "Init")["favourite"] == 1; } },
        { "a save over a factory patch",
          [&]
          {
              auto input = saveInput ("Init");
              input.setProperty ("notes", "saved over", nullptr);
              ASSERT_TRUE (manager().savePatch (input, factoryFolder().getFullPathName()));
              manager().getLibrary().saveLibrary(); // as the browser does after every save
          },
          [] (const juce::ValueTree& lib) { return lib.getChildWithProperty ("name", "Init")["notes"] == juce::var ("saved over"); } },
        { "a factory patch deleted",
          [&]
          {
              manager().getLibrary().deletePatch ("Choir Over Bass");
              manager().getLibrary().saveLibrary(); // as the browser does on the deletion notice
          },
          [] (const juce::ValueTree& lib) { return ! lib.getChildWithProperty ("name", "Choir Over Bass").isValid(); } },
        { "a factory collection renamed",
          [&]
          {
              // The rename runs on the manager's background work; the completion sets done, and
              // the message loop is pumped until it has. Exactly two files are expected to be
              // rewritten.
              ThreadTasks::RenameCollectionTask task (nullptr, &manager().getBackgroundWork());
              bool done = false;
              task.completionFunction = [&done] { done = true; };
              ASSERT_TRUE (task.startRename (manager().getRenameAccess(), "Choirs Now", "Voices", juce::ValueTree ("GUIProperties")));
              ASSERT_TRUE (lyrntest::pumpUntil ([&done] { return done; }));
              EXPECT_EQ (task.getNumRewritten(), 2);
          },
          [] (const juce::ValueTree& lib) { return lib.getChildWithProperty ("name", "Vellum Air Choir")["collection"] == juce::var ("Choirs Now"); } },
        { "invalid files trashed",
          [&]
          {
              // A non-patch file in the factory folder is listed as the single invalid file by the
              // rebuild, and trashing it removes it from disk.
              ASSERT_TRUE (factoryFolder().getChildFile ("broken.xml").replaceWithText ("no patch"));
              manager().rebuildLibrary (nullptr);
              ASSERT_EQ (manager().getLibrary().getInvalidList().size(), 1u);
              manager().getLibrary().trashInvalidFiles (manager().getLibrary().getInvalidList());
              EXPECT_FALSE (factoryFolder().getChildFile ("broken.xml").exists());
          },
          [] (const juce::ValueTree&) { return true; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each write uses the processor left by the previous case, so the cases accumulate, and
        // the processor is reset before the mark is added.
        c.write();
        processor.reset();

        // A rebuild would drop this mark.
        auto stored = corvane::loadCompressedValueTree (libraryFile);
        stored.getChildWithProperty ("name", "Strata Low Ensemble").setProperty ("notes", "kept", nullptr);
        ASSERT_TRUE (corvane::saveCompressedValueTree (stored, libraryFile));

        // The note survives only when the stored library is used without a rebuild.
        processor = makeProcessor();
        EXPECT_EQ (entry ("Strata Low Ensemble")["notes"], juce::var ("kept"));
        EXPECT_TRUE (c.shows (manager().getLibraryTree()));
        EXPECT_EQ (manager().getErrorChannel().getMessages().size(), 0) << manager().getErrorChannel().getMessages().joinIntoString ("\n");
    }
}

// Instances share the library file, and each saves its own copy of it: one
// instance's writes (a heart, a save, a deletion, an import) survive the
// other's saves, in either order, and the next start finds nothing to
// rebuild (the mark left in the file survives) and every write in place.
TEST_F (PatchManager, TwoInstancesKeepEachOthersWritesInTheSharedLibrary)
{
    processor.reset();
    userFolder().createDirectory();
    const auto libraryFile = corvane::getMetadataLibraryFile();
    const auto named = [] (const juce::ValueTree& lib, const juce::String& name) { return lib.getChildWithProperty ("name", name); };
    const auto hearted = [named] (const juce::String& name)
    {
        return [named, name] (const juce::ValueTree& lib) { return (int) named (lib, name)["favourite"] == 1; };
    };
    const auto listed = [named] (const juce::String& name) { return [named, name] (const juce::ValueTree& lib) { return named (lib, name).isValid(); }; };

    using Write = std::function<void (Lyrn2AudioProcessor&)>;
    const auto heart = [] (const juce::String& name) -> Write
    {
        return [name] (Lyrn2AudioProcessor& p)
        {
            auto& m = p.getPatchManager();
            EXPECT_EQ (m.setPatchFavourite (m.getLibraryTree().getChildWithProperty ("name", name), true), name);
        };
    };
    const auto save = [this] (const juce::String& name) -> Write
    {
        return [this, name] (Lyrn2AudioProcessor& p)
        {
            EXPECT_TRUE (p.getPatchManager().savePatch (saveInput (name), userFolder().getFullPathName()));
            p.getPatchManager().getLibrary().saveLibrary(); // as the browser does after every save
        };
    };
    const Write deleteChoir = [] (Lyrn2AudioProcessor& p)
    {
        p.getPatchManager().getLibrary().deletePatch ("Choir Over Bass");
        p.getPatchManager().getLibrary().saveLibrary(); // as the browser does on the deletion notice
    };
    // A one-patch collection made from Init as "Gift" is written and imported, and exactly one
    // patch is expected to be imported.
    const Write import = [this] (Lyrn2AudioProcessor& p)
    {
        const auto file = giftsCollectionFile();
        ASSERT_TRUE (writeGiftsCollection (readPatch (factoryFolder().getChildFile ("Init.xml")), file));
        int imported = 0, invalid = 0, duplicates = 0;
        EXPECT_EQ (p.getPatchManager().getLibrary().importCollection (file, imported, invalid, duplicates), KvJuce_UPB_MDL_Manager::noError);
        EXPECT_EQ (imported, 1);
    };

    struct Case
    {
        const char* name;
        Write first, second;
        std::function<bool (const juce::ValueTree& lib)> showsFirst, showsSecond;
    };

    const Case cases[] = {
        { "A hearts a factory patch, B saves a patch", heart ("Init"), save ("Saved By B"), hearted ("Init"), listed ("Saved By B") },
        { "A saves a patch, B hearts a factory patch", save ("Saved By A"), heart ("Vellum Air Choir"), listed ("Saved By A"), hearted ("Vellum Air Choir") },
        { "A deletes a factory patch, B hearts another",
          deleteChoir, heart ("Strata Bright Section"),
          [named] (const juce::ValueTree& lib) { return ! named (lib, "Choir Over Bass").isValid(); }, hearted ("Strata Bright Section") },
        { "A imports a collection, B hearts a factory patch", import, heart ("Dusk Worn Strings"), listed ("Gift"), hearted ("Dusk Worn Strings") },
    };

    // Both instances are built before either writes, so each starts from the same library. B is
    // destroyed before A, and then the file is marked and a fresh instance checks both writes and
    // the mark.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto a = makeProcessor();
        auto b = makeProcessor();
        c.first (*a);
        c.second (*b);
        b.reset();
        a.reset();

        // A rebuild would drop this mark.
        auto stored = corvane::loadCompressedValueTree (libraryFile);
        named (stored, "Strata Low Ensemble").setProperty ("notes", "kept", nullptr);
        ASSERT_TRUE (corvane::saveCompressedValueTree (stored, libraryFile));

        processor = makeProcessor();
        const auto& lib = manager().getLibraryTree();
        EXPECT_EQ (named (lib, "Strata Low Ensemble")["notes"], juce::var ("kept"));
        EXPECT_TRUE (c.showsFirst (lib));
        EXPECT_TRUE (c.showsSecond (lib));
        EXPECT_EQ (manager().getErrorChannel().getMessages().size(), 0) << manager().getErrorChannel().getMessages().joinIntoString ("\n");
        processor.reset();
    }
}

// A fresh account has no user patch folder: the first save makes it. A folder
// the user chose is never made: it stays an invalid place to save.
TEST_F (PatchManager, OnlyTheDefaultUserFolderIsMadeForASave)
{
    ASSERT_FALSE (userFolder().exists());
    const auto chosen = root.folder.getChildFile ("Chosen");

    // A chosen folder that does not exist is neither accepted nor created, and an empty File is
    // refused.
    EXPECT_FALSE (manager().prepareSaveFolder (chosen));
    EXPECT_FALSE (chosen.exists());
    EXPECT_FALSE (manager().prepareSaveFolder (juce::File()));

    // Only the default User folder is created on demand, after which a save into it succeeds.
    EXPECT_TRUE (manager().prepareSaveFolder (userFolder()));
    EXPECT_TRUE (userFolder().isDirectory());
    EXPECT_TRUE (manager().savePatch (saveInput ("First"), userFolder().getFullPathName()));
    EXPECT_TRUE (userFolder().getChildFile ("First.xml").existsAsFile());

    ASSERT_TRUE (chosen.createDirectory());
    // A chosen folder is accepted once it exists.
    EXPECT_TRUE (manager().prepareSaveFolder (chosen));

    // A file where the folder should be: no folder, and the file stays.
    ASSERT_TRUE (userFolder().deleteRecursively());
    // A file now stands at the User folder's path, so preparing must fail and leave the file's
    // text untouched.
    ASSERT_TRUE (userFolder().replaceWithText ("in the way"));
    EXPECT_FALSE (manager().prepareSaveFolder (userFolder()));
    EXPECT_EQ (userFolder().loadFileAsString(), "in the way");
}
