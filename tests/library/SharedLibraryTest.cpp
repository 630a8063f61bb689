// Instances share the library file: a user's write in one of them shows at
// every later start until a later write of the same thing replaces it,
// whatever the other instance wrote from its older copy; and a folder counts
// as scanned only once it has been read.

#include "browser/KvJuce_UPB_CollectionFile.h"
#include "browser/KvJuce_UPB_SavePanelState.h"
#include "browser/RenameCollectionTask.h"
#include "core/DataFolders.h"
#include "library/PatchFixture.h"
#include "tests/support/MessagePump.h"

namespace
{
using lyrntest::PatchFixture;
using Instance = std::unique_ptr<Lyrn2AudioProcessor>;

class SharedLibrary : public PatchFixture
{
protected:
    static Lyrn2_PatchManager& manager (Lyrn2AudioProcessor& p) { return p.getPatchManager(); }

    static juce::ValueTree entry (Lyrn2AudioProcessor& p, const juce::String& name)
    {
        return manager (p).getLibraryTree().getChildWithProperty ("name", name);
    }

    static void heart (Lyrn2AudioProcessor& p, const juce::String& name, bool on)
    {
        EXPECT_EQ (manager (p).setPatchFavourite (entry (p, name), on), name);
    }

    /** As the browser renames a collection, to the task's completion. */
    static void renameCollection (Lyrn2AudioProcessor& p, const juce::String& newName, const juce::String& oldName)
    {
        ThreadTasks::RenameCollectionTask task (nullptr, &manager (p).getBackgroundWork());
        bool completed = false;
        task.completionFunction = [&completed] { completed = true; };
        ASSERT_TRUE (task.startRename (manager (p).getRenameAccess(), newName, oldName, juce::ValueTree ("GUIProperties")));
        ASSERT_TRUE (lyrntest::pumpUntil ([&completed] { return completed; }));
    }

    /** Saves the current sound as a user patch with these types, as the save panel does. */
    static void saveUserPatch (Lyrn2AudioProcessor& p, const juce::String& name, const juce::StringArray& types,
                               const juce::File& folder = userFolder())
    {
        auto state = KvJuce_UPB_SavePanelState::createDefault();
        state.setProperty ("name", name, nullptr);
        state.setProperty ("author", "Tester", nullptr);
        state.setProperty ("collection", "Mine", nullptr);
        KvJuce_UPB_SavePanelState::setTags (state, "types", types);
        EXPECT_TRUE (manager (p).savePatch (KvJuce_UPB_SavePanelState::makeSaveInput (state), folder.getFullPathName()));
        manager (p).getLibrary().saveLibrary(); // as the browser does after every save
    }

    static juce::String typesOf (const juce::ValueTree& e)
    {
        juce::StringArray types;
        for (int i = 0; e.hasProperty ("types" + juce::String (i)); ++i)
            types.add (e["types" + juce::String (i)].toString());
        return types.joinIntoString (",");
    }

    /** The default directory list with extra folders after it, in the props file. */
    static void listFolders (const juce::Array<juce::File>& extra)
    {
        auto folders = corvane::getDefaultDirectoryList();
        folders.addArray (extra);
        juce::ValueTree list ("GlobalDirectoryList");
        for (int i = 0; i < folders.size(); ++i)
            list.setProperty ("Dir" + juce::String (i), folders[i].getFullPathName(), nullptr);
        juce::ValueTree props ("props"), upb ("UPB_Props");
        upb.appendChild (list, nullptr);
        props.appendChild (upb, nullptr);
        ASSERT_TRUE (corvane::saveCompressedValueTree (props, corvane::getPropsFile()));
    }

    /** A patch of its own name in folder. */
    void writePatch (const juce::File& folder, const juce::String& name)
    {
        auto patch = readPatch (factoryFolder().getChildFile ("Init.xml"));
        patch.getChildWithName ("metadata").setProperty ("name", name, nullptr);
        folder.createDirectory();
        ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (patch, folder.getChildFile (name + ".xml")));
    }
};
} // namespace

// Both instances change the same entry, each from its own copy of the
// library; both are closed at once after the second write. The next start
// shows both writes, or the later one where they wrote the same property,
// and the entry agrees with its file.
TEST_F (SharedLibrary, TwoInstancesWritingOneEntryKeepBothWrites)
{
    userFolder().createDirectory();

    {
        auto first = makeProcessor();
        saveUserPatch (*first, "Mine", { "Evolving" });
    }

    using Write = std::function<void (Lyrn2AudioProcessor&)>;

    struct Case
    {
        const char* name;
        Write byB, thenByA;
        const char* patch;
        const char* collection;
        int favourite;
        const char* types;
    };

    const Case cases[] = {
        { "B renames the collection, then A hearts the patch",
          [] (Lyrn2AudioProcessor& p) { renameCollection (p, "Choirs", "Voices"); },
          [] (Lyrn2AudioProcessor& p) { heart (p, "Vellum Air Choir", true); },
          "Vellum Air Choir", "Choirs", 1, "Evolving" },
        { "B hearts the patch, then A renames the collection",
          [] (Lyrn2AudioProcessor& p) { heart (p, "Dusk Organ Drift", true); },
          [] (Lyrn2AudioProcessor& p) { renameCollection (p, "Old Tapes", "Dusk Tapes"); },
          "Dusk Organ Drift", "Old Tapes", 1, "Lo-Fi,Sweep" },
        { "B saves new types on a user patch, then A hearts it",
          [] (Lyrn2AudioProcessor& p) { saveUserPatch (p, "Mine", { "Sweep", "Layered" }); },
          [] (Lyrn2AudioProcessor& p) { heart (p, "Mine", true); },
          "Mine", "Mine", 1, "Sweep,Layered" },
        { "B hearts the patch, then A takes the heart off",
          [] (Lyrn2AudioProcessor& p) { heart (p, "Strata Low Ensemble", true); },
          [] (Lyrn2AudioProcessor& p) { heart (p, "Strata Low Ensemble", false); },
          "Strata Low Ensemble", "Factory", 0, "Sustained" },
        { "B renames the collection, then A renames it again from its old name",
          [] (Lyrn2AudioProcessor& p) { renameCollection (p, "Pairs", "Layers"); },
          [] (Lyrn2AudioProcessor& p) { renameCollection (p, "Stacks", "Layers"); },
          "Choir Over Bass", "Stacks", 0, "Layered,Sustained" },
        { "B hearts a user patch, then A saves it anew, unhearted",
          [] (Lyrn2AudioProcessor& p) { heart (p, "Mine", true); },
          [] (Lyrn2AudioProcessor& p) { saveUserPatch (p, "Mine", { "Pluck" }); },
          "Mine", "Mine", 0, "Pluck" },
        { "B saves a patch of that name into another folder, then A hearts its own",
          [this] (Lyrn2AudioProcessor& p)
          {
              const auto other = root.folder.getChildFile ("Other");
              ASSERT_TRUE (other.createDirectory());
              saveUserPatch (p, "Mine", { "Bowed" }, other);
          },
          [] (Lyrn2AudioProcessor& p) { heart (p, "Mine", true); },
          "Mine", "Mine", 0, "Bowed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Instance a = makeProcessor();
        Instance b = makeProcessor();
        c.byB (*b);
        c.thenByA (*a);
        a.reset();
        b.reset();

        const auto next = makeProcessor();
        const auto e = entry (*next, c.patch);
        ASSERT_TRUE (e.isValid());
        EXPECT_EQ (e["collection"].toString(), c.collection);
        EXPECT_EQ ((int) e["favourite"], c.favourite);
        EXPECT_EQ (typesOf (e), c.types);

        // The entry says what its file says.
        const auto metadata = readPatch (juce::File (e["path"].toString())).getChildWithName ("metadata");
        EXPECT_EQ (metadata["collection"].toString(), c.collection);
        EXPECT_EQ ((int) metadata["favourite"], c.favourite);
        EXPECT_EQ (manager (*next).getErrorChannel().getMessages().size(), 0) << manager (*next).getErrorChannel().getMessages().joinIntoString ("\n");
    }
}

// A second instance importing a collection that the first has imported
// since it read the library is told the collection exists, and writes nothing.
TEST_F (SharedLibrary, ACollectionAnotherInstanceImportedExists)
{
    userFolder().createDirectory();
    Instance a = makeProcessor();
    Instance b = makeProcessor();

    const auto file = giftsCollectionFile();
    ASSERT_TRUE (writeGiftsCollection (readPatch (factoryFolder().getChildFile ("Init.xml")), file));

    int imported = 0, invalid = 0, duplicates = 0;
    EXPECT_EQ (manager (*a).getLibrary().importCollection (file, imported, invalid, duplicates), KvJuce_UPB_MDL_Manager::noError);
    EXPECT_EQ (manager (*b).getLibrary().importCollection (file, imported, invalid, duplicates), KvJuce_UPB_MDL_Manager::collectionExists);
    EXPECT_EQ (imported, 1);
    EXPECT_EQ (duplicates, 0);
}

// A listed folder that cannot be read at a start or a refresh (a share not
// mounted yet) is not taken for scanned: once back, the next start scans it.
TEST_F (SharedLibrary, AFolderAwayAtAStartOrARefreshIsScannedOnceBack)
{
    const auto share = root.folder.getChildFile ("Share");
    const auto away = root.folder.getChildFile ("Share away");
    const auto goAway = [&] { ASSERT_TRUE (share.moveFileTo (away)); };
    const auto comeBack = [&] { ASSERT_TRUE (away.moveFileTo (share)); };
    const auto listed = [] (Lyrn2AudioProcessor& p) { return entry (p, "Shared Pad").isValid(); };

    struct Case
    {
        const char* name;
        bool listedWhileAway;                          // the folder is away when it is first listed
        std::function<void (Lyrn2AudioProcessor&)> whileAway; // what the instance does meanwhile
    };

    const Case cases[] = {
        { "listed while away", true, {} },
        { "away for one start", false, {} },
        { "away during a refresh", false, [] (Lyrn2AudioProcessor& p) { manager (p).rebuildLibrary (nullptr); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        corvane::getMetadataLibraryFile().deleteFile();
        share.deleteRecursively();
        away.deleteRecursively();
        writePatch (share, "Shared Pad");

        if (c.listedWhileAway)
        {
            // Built before the folder is listed: the list's new folder is scanned at a start.
            makeProcessor().reset();
            listFolders ({ share });
            goAway();
        }
        else
        {
            listFolders ({ share });
            Instance p = makeProcessor();
            ASSERT_TRUE (listed (*p));
            p.reset();
            goAway();
        }

        {
            Instance p = makeProcessor();
            EXPECT_FALSE (listed (*p));

            if (c.whileAway != nullptr)
                c.whileAway (*p);
        }

        comeBack();
        Instance p = makeProcessor();
        EXPECT_TRUE (listed (*p));
        EXPECT_EQ (manager (*p).getLibrary().getDuplicateList().size(), 0u);
    }
}

// An entry's properties changed, added and removed by one instance go over
// the other's copy alone, and the entries neither changed stay as stored.
TEST_F (SharedLibrary, ChangedAddedAndRemovedPropertiesGoOverAlone)
{
    Instance a = makeProcessor();
    Instance b = makeProcessor();
    heart (*b, "Dusk Worn Strings", true);

    auto& library = manager (*a).getLibrary();
    auto mine = entry (*a, "Dusk Worn Strings");
    library.setEntryProperty (mine, "notes", "Changed");
    library.setEntryProperty (mine, "rating", 4);
    mine.removeProperty ("author", nullptr);
    ASSERT_TRUE (library.saveLibrary());
    a.reset();
    b.reset();

    const auto stored = corvane::loadCompressedValueTree (corvane::getMetadataLibraryFile());
    const auto e = stored.getChildWithProperty ("name", "Dusk Worn Strings");
    ASSERT_TRUE (e.isValid());
    EXPECT_EQ (e["notes"].toString(), "Changed");
    EXPECT_EQ ((int) e["rating"], 4);
    EXPECT_FALSE (e.hasProperty ("author"));
    EXPECT_EQ ((int) e["favourite"], 1);
    EXPECT_EQ (typesOf (e), "Lo-Fi,Evolving");
    EXPECT_EQ (stored.getChildWithProperty ("name", "Init")["author"].toString(), "Corvane");
    EXPECT_EQ (stored.getNumChildren(), manager (*makeProcessor()).getLibraryTree().getNumChildren());
}
