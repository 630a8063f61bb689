/*
 * Tests of the metadata library: how a patch becomes an entry and when it counts as invalid,
 * selection, loading the stored library file, deletion to the trash, the rebuild's sorting of
 * files, undoing a selection, and work stopped early. gtest builds a fresh fixture for each test,
 * so each starts from a new processor made by makeProcessor. manager(), library() and entry()
 * reach that processor's patch manager, its library and one entry by name. SelectionCounter
 * records what the library reports to its listeners, and RefreshTask runs the browser's refresh
 * and records how it completed.
 */
#include "browser/CountFilesTask.h"
#include "browser/RefreshPatchesClass.h"
#include "core/Trash.h"
#include "library/Lyrn2_MDL_Manager.h"
#include "library/PatchFixture.h"
#include "support/RealtimeCheck.h"

namespace
{
using lyrntest::PatchFixture;

// Records each entry a patchSelected reports, by name and in order, and counts patchesDeleted
// calls, so tests can check which calls reached listeners.
struct SelectionCounter : KvJuce_UPB_MDL_Manager::Listener
{
    void patchSelected (juce::ValueTree& entry) override { selected.add (entry["name"].toString()); }
    void patchesDeleted (juce::ValueTree&) override      { ++deletions; }
    juce::StringArray selected;
    int deletions = 0;
};

class MetadataLibrary : public PatchFixture
{
protected:
    KvJuce_UniversalPatchManager& manager() { return processor->getPatchManager(); }
    // The downcast exposes Lyrn2_MDL_Manager's members to the tests, and holds only if the
    // processor's library is of that type.
    Lyrn2_MDL_Manager& library() { return static_cast<Lyrn2_MDL_Manager&> (manager().getLibrary()); }
    // When no entry has the name, this returns an invalid tree, which is how tests assert that an
    // entry is absent.
    juce::ValueTree entry (const juce::String& name) { return library().getLibraryTree().getChildWithProperty ("name", name); }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
};

/** A refresh task as the browser runs it, its completions recorded. */
struct RefreshTask : ThreadTasks::RefreshPatchesClass
{
    // Runs with no owning component on the manager's background work and uses the browser's
    // refresh work, prepareLibraryRebuild.
    explicit RefreshTask (KvJuce_UniversalPatchManager& manager)
        : ThreadTasks::RefreshPatchesClass (nullptr, &manager.getBackgroundWork())
    {
        // The manager is captured by reference, so it must outlive the task's thread.
        workFunction = [&manager] { return manager.prepareLibraryRebuild(); };
    }

    // Recording the completion lets a test pump until it arrives and then check that it was
    // "finished" rather than "interrupted".
    void threadComplete (bool interrupted) override { completions.add (interrupted ? "interrupted" : "finished"); }
    juce::StringArray completions;
};
} // namespace

TEST_F (MetadataLibrary, EntriesCarryMetadataPathAndSplitTags)
{
    auto patch = KvJuce_UniversalPatchManager::createEmptyPatch();
    auto metadata = patch.getChildWithName ("metadata");
    metadata.setProperty ("name", "Tags", nullptr);
    // Padding and an empty piece between commas: the entry is expected to hold only types0..types2
    // = A, B, C, with no types3 and no plain "types".
    metadata.setProperty ("types", " A, B,,C ", nullptr);
    metadata.setProperty ("cpt", "Dusk_Tapes", nullptr);

    const auto made = KvJuce_UPB_MDL_Manager::makeEntry (patch, "/x/Tags.xml");
    EXPECT_EQ (made["types0"].toString() + made["types1"].toString() + made["types2"].toString(), "ABC");
    EXPECT_FALSE (made.hasProperty ("types") || made.hasProperty ("types3") || made.hasProperty ("timbres") || made.hasProperty ("timbres0"));
    EXPECT_EQ (made["path"].toString(), "/x/Tags.xml");
    EXPECT_EQ (made["cpt"].toString(), "Dusk_Tapes");
    // The expectation is that "name" is the entry's first property.
    EXPECT_EQ (made.getPropertyName (0).toString(), "name");

    // Invalid patches: missing "timbres", empty "collection"; an empty "notes" passes.
    metadata.setProperty ("collection", "C", nullptr);
    // With a collection set, the patch passes, and the second argument is empty.
    EXPECT_FALSE (KvJuce_UPB_MDL_Manager::isInvalidPatch (patch, {}));
    metadata.setProperty ("notes", "", nullptr);
    EXPECT_FALSE (KvJuce_UPB_MDL_Manager::isInvalidPatch (patch, {}));
    metadata.setProperty ("collection", "", nullptr);
    EXPECT_TRUE (KvJuce_UPB_MDL_Manager::isInvalidPatch (patch, {}));
    metadata.setProperty ("collection", "C", nullptr);
    metadata.removeProperty ("timbres", nullptr);
    EXPECT_TRUE (KvJuce_UPB_MDL_Manager::isInvalidPatch (patch, {}));
}

TEST_F (MetadataLibrary, OnlyTheSelectedFlagLoadsAPatch)
{
    SelectionCounter counter;
    library().addListener (&counter);
    auto choir = entry ("Vellum Air Choir");

    // Writing flags straight into the tree, even "selected", is expected to load nothing: the
    // listener stays empty and the current patch is unchanged.
    choir.setProperty ("favourite", "1", nullptr);
    choir.setProperty ("collection", "1", nullptr);
    choir.setProperty ("notes", true, nullptr);
    choir.setProperty ("selected", "yes", nullptr);
    EXPECT_TRUE (counter.selected.isEmpty());
    EXPECT_EQ (manager().getCurrentPatchName(), "Z Evizev Ivevid");

    // With false, selectPatch only marks the entry as selected and loads nothing.
    library().selectPatch ("Vellum Air Choir", false);
    EXPECT_TRUE (counter.selected.isEmpty());
    EXPECT_TRUE ((bool) entry ("Vellum Air Choir")["selected"]);
    EXPECT_EQ (manager().getCurrentPatchName(), "Z Evizev Ivevid");

    // Loading is expected even though the entry is already marked, and the unknown name after it
    // adds no listener call and leaves no entry selected.
    library().selectPatch ("Vellum Air Choir", true); // already marked: loads again
    library().selectPatch ("No Such Patch", true);
    EXPECT_EQ (counter.selected.joinIntoString (","), "Vellum Air Choir");
    EXPECT_EQ (manager().getCurrentPatchName(), "Vellum Air Choir");
    EXPECT_FALSE (library().getSelectedEntry().isValid());
    library().removeListener (&counter);
}

TEST_F (MetadataLibrary, LoadDropsVanishedFilesAndKeepsAnUnreadableFile)
{
    const auto file = library().getLibraryFile();
    factoryFolder().getChildFile ("Choir Over Bass.xml").deleteFile();
    // Loading drops the entry whose file has vanished, from both the live tree and the stored
    // file.
    library().loadLibrary();
    EXPECT_FALSE (entry ("Choir Over Bass").isValid());
    EXPECT_TRUE (entry ("Init").isValid());
    EXPECT_FALSE (corvane::loadCompressedValueTree (file).getChildWithProperty ("name", "Choir Over Bass").isValid());

    // A library file that does not parse is expected to give an empty tree, to be kept beside the
    // original as ".unreadable", and to have that name reported on the error channel.
    file.replaceWithText ("not a tree file");
    library().loadLibrary();
    EXPECT_EQ (library().getLibraryTree().getNumChildren(), 0);
    EXPECT_EQ (file.getSiblingFile (file.getFileName() + ".unreadable").loadFileAsString(), "not a tree file");
    EXPECT_TRUE (manager().getErrorChannel().getLastMessage().contains (".unreadable"));
}

TEST_F (MetadataLibrary, DeletionsGoToTheBinAndArchivesOnlyWhenConfirmed)
{
    SelectionCounter counter;
    library().addListener (&counter);
    const auto bin = corvane::getDataRootTrashFolder();

    // Deletion moves the patch file into the data root's trash folder under its own name.
    library().deletePatch ("Init");
    EXPECT_FALSE (entry ("Init").isValid());
    EXPECT_TRUE (bin.getChildFile ("Init.xml").existsAsFile());

    factoryFolder().getChildFile ("Choir Over Bass.xml").deleteFile();
    // Because the file is already gone, the entry is expected to stay.
    library().deletePatch ("Choir Over Bass"); // file gone elsewhere: the entry stays
    EXPECT_TRUE (entry ("Choir Over Bass").isValid());

    // An expansion's patches keep their files; its archive waits for a yes.
    const auto dusk = root.libraryFolder().getChildFile ("Dusk_Tapes.cpt2");
    juce::StringArray asked;
    // The callback receives the archive stem, and false keeps the archive while the entry still
    // goes.
    library().confirmArchiveDeletion = [&asked] (const juce::String& stem) { asked.add (stem); return false; };
    library().deletePatches ({ "Dusk Worn Strings" }, true);
    EXPECT_FALSE (entry ("Dusk Worn Strings").isValid());
    EXPECT_TRUE (factoryFolder().getChildFile ("Dusk Worn Strings.xml").existsAsFile());
    EXPECT_TRUE (dusk.existsAsFile());

    // A "cpt" naming the main library never deletes it, whatever the answer.
    entry ("Strata Bright Section").setProperty ("cpt", "Library", nullptr);
    library().confirmArchiveDeletion = [&asked] (const juce::String& stem) { asked.add (stem); return true; };
    library().deletePatches ({ "Strata Bright Section" }, true);
    EXPECT_TRUE (root.libraryFolder().getChildFile ("Library.cpt2").existsAsFile());

    // The second Dusk patch, this time answered yes, moves the archive into the bin.
    library().deletePatches ({ "Dusk Organ Drift" }, true);
    EXPECT_FALSE (dusk.exists());
    EXPECT_TRUE (bin.getChildFile ("Dusk_Tapes.cpt2").existsAsFile());
    EXPECT_EQ (asked.joinIntoString (","), "Dusk_Tapes,Dusk_Tapes");
    EXPECT_EQ (counter.deletions, 4);
    library().removeListener (&counter);
}

TEST_F (MetadataLibrary, RebuildSortsFilesIntoEntriesDuplicatesAndInvalids)
{
    const auto extra = userFolder();
    extra.createDirectory();
    factoryFolder().getChildFile ("Init.xml").copyFileTo (extra.getChildFile ("Init again.xml"));
    // Both files are expected to be refused, one with a root the loader does not accept and one
    // that is not XML.
    extra.getChildFile ("root.xml").replaceWithText ("<preset/>");
    extra.getChildFile ("text.xml").replaceWithText ("plain text");

    // Complete metadata, but files the loader refuses: they are no entries.
    const auto init = factoryFolder().getChildFile ("Init.xml").loadFileAsString();
    // A duplicated attribute makes the file fail to parse, although its metadata is otherwise
    // complete.
    extra.getChildFile ("twice.xml").replaceWithText (init.replace ("name=\"Init\"", "name=\"Twice\" name=\"Again\""));
    auto noData = readPatch (factoryFolder().getChildFile ("Init.xml"));
    noData.getChildWithName ("metadata").setProperty ("name", "No Data", nullptr);
    noData.removeChild (noData.getChildWithName ("parameter_data"), nullptr);
    KvJuce_UniversalPatchManager::writePatchFile (noData, extra.getChildFile ("nodata.xml"));

    for (auto* name : { "twice.xml", "nodata.xml" })
    {
        // addPatchFile is expected to add no entry for either file.
        library().addPatchFile (extra.getChildFile (name));
        EXPECT_FALSE (entry ("Twice").isValid() || entry ("No Data").isValid()) << name;
    }

    juce::StringArray legacyLines;
    // The file has 65 "index:value" lines and a final line with the file's own name, and is
    // expected to be the single legacy find. "Short.dorn", with one line, is instead expected to
    // be invalid.
    for (int i = 1; i <= 66; ++i)
        legacyLines.add (i == 66 ? "Old Preset.dorn" : juce::String (i) + ":0.5");
    extra.getChildFile ("Old Preset.dorn").replaceWithText (legacyLines.joinIntoString ("\n"));
    extra.getChildFile ("Short.dorn").replaceWithText ("1:0.5");

    auto orphan = readPatch (factoryFolder().getChildFile ("Init.xml"));
    orphan.getChildWithName ("metadata").setProperty ("name", "Orphan", nullptr);
    // Orphan's layer A points at a bank path that does not exist, and the rebuild is expected to
    // leave it out of the entries.
    orphan.getChildWithName ("parameter_data").getChildWithProperty ("id", "LayerAInstrument").setProperty ("path", "Missing/Bank", nullptr);
    orphan.getChildWithName ("parameter_data").getChildWithProperty ("id", "LayerAInstrument").setProperty ("cpt", "Library", nullptr);
    KvJuce_UniversalPatchManager::writePatchFile (orphan, extra.getChildFile ("Orphan.xml"));

    RefreshTask task (manager());
    task.launchThread();
    // pumpUntil drives the message thread, where the task's completion arrives.
    ASSERT_TRUE (lyrntest::pumpUntil ([&task] { return ! task.completions.isEmpty(); }));

    EXPECT_EQ (task.completions.joinIntoString (","), "finished");
    EXPECT_GT (task.getProgress(), 0.5);
    // The entry count equals the generated factory set: the copy of Init becomes the one
    // duplicate, and none of the extra files adds an entry.
    EXPECT_EQ (library().getLibraryTree().getNumChildren(), (int) content::ContentGenerator::factoryPatches().size());
    EXPECT_FALSE (entry ("Orphan").isValid());
    EXPECT_EQ (library().getDuplicateList().size(), 1u);
    EXPECT_EQ (library().getInvalidList().size(), 5u); // a ".dorn" that is no legacy preset is no patch either
    ASSERT_EQ (library().getLegacyList().size(), 1u);
    EXPECT_TRUE (library().getLegacyList()[0].endsWith ("Old Preset.dorn"));
    // The rebuilt library is also written out, and its stored child count matches the live tree.
    EXPECT_EQ (corvane::loadCompressedValueTree (library().getLibraryFile()).getNumChildren(), library().getLibraryTree().getNumChildren());
}

TEST_F (MetadataLibrary, UndoingASelectionReloadsThePreviousPatchWithoutItsValues)
{
    auto& undo = processor->getUndoManager();
    // With the history cleared, the undo below reverts only the second selection.
    undo.clearUndoHistory();
    manager().selectPatchByName ("Init");
    manager().selectPatchByName ("Vellum Air Choir");
    const auto values = [this]
    {
        std::vector<float> v;
        for (auto* p : processor->getParameters())
            v.push_back (p->getValue());
        return v;
    };
    const auto choirValues = values();

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (manager().getCurrentPatchName(), "Init");
    EXPECT_TRUE ((bool) entry ("Init")["selected"]);
    // Undo brings back Init's name and selection flag, while the parameters keep the choir's
    // values.
    EXPECT_EQ (values(), choirValues);
}

// A work asked to stop reads a bounded number of entries however large the
// folders are: the wait for it when the instance goes is one file's read. A
// stop already asked for before the work starts: the first entry it meets
// ends it, in a bank rescan or a library rebuild over 2,000 patch files and
// in a file count (file accesses counted on this thread).
TEST_F (MetadataLibrary, AStoppedWorkReadsABoundedNumberOfEntries)
{
    // 2,000 empty patch files across two "Many" folders make any unbounded read show as many file
    // accesses.
    for (const auto& folder : { factoryFolder().getChildFile ("Many"), userFolder().getChildFile ("Many") })
    {
        ASSERT_TRUE (folder.createDirectory());
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE (folder.getChildFile ("Patch " + juce::String (i) + ".xml").create());
    }

    // This run is told to exit before any work uses it, so the first entry each scan meets should
    // end it.
    KvJuce_TaskRun stopped;
    stopped.signalThreadShouldExit();
    const auto entries = library().getLibraryTree().getNumChildren();

    struct Case
    {
        const char* name;
        std::function<void()> work;
    };

    const Case cases[] = {
        { "library rebuild", [&]
          {
              juce::Array<juce::File> scanned;
              // The result goes into scanned and is not applied, and the last check expects the
              // live tree's size to be unchanged.
              library().rebuild (&stopped, manager().getDirectoryList(), scanned, manager().getLegacyFilter());
          } },
        { "bank rescan", [&] { EXPECT_FALSE (library().getBankManager().init ([] { return true; })); } },
        { "file count", [&] { EXPECT_EQ (ThreadTasks::CountFilesTask::countFiles (factoryFolder(), "*.xml", &stopped), -1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // RealtimeCheck counts file accesses on this thread for the duration of the work, and 50
        // is far below the 2,000 files present.
        lyrntest::RealtimeCheck check;
        c.work();
        EXPECT_LT (check.fileAccesses(), 50u);
    }

    // Pumping first lets any result posted to the message thread land before the size check.
    lyrntest::pumpMessages();
    EXPECT_EQ (library().getLibraryTree().getNumChildren(), entries);
}
