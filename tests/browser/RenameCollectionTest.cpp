#include "browser/RenameCollectionTask.h"
#include "library/PatchFixture.h"

namespace
{
/** Five patches of collection "Five" in the User folder, indexed. */
class RenameCollection : public lyrntest::PatchFixture
{
protected:
    RenameCollection()
    {
        const auto init = readPatch (factoryFolder().getChildFile ("Init.xml"));

        for (int i = 0; i < 5; ++i)
        {
            auto patch = init.createCopy();
            auto metadata = patch.getChildWithName ("metadata");
            metadata.setProperty ("name", "Five " + juce::String (i), nullptr);
            metadata.setProperty ("collection", "Five", nullptr);
            metadata.setProperty ("notes", "note " + juce::String (i), nullptr);
            KvJuce_UniversalPatchManager::writePatchFile (patch, userFolder().getChildFile ("Five " + juce::String (i) + ".xml"));
        }

        manager().rebuildLibrary (nullptr);
        before = snapshotFiles();
    }

    KvJuce_UniversalPatchManager& manager() { return processor->getPatchManager(); }

    /** Every patch file's tree, by path. */
    std::map<juce::String, juce::ValueTree> snapshotFiles()
    {
        std::map<juce::String, juce::ValueTree> files;
        for (const auto& folder : { factoryFolder(), userFolder() })
            for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*.xml"))
                files[f.getFullPathName()] = readPatch (f);
        return files;
    }

    /** Renames and waits for the completion. */
    void rename (const juce::String& newName, const juce::String& oldName)
    {
        juce::ValueTree view ("GUIProperties", { { "colLBState", "[0]" } });
        task.completionFunction = [this] { completed = true; };
        ASSERT_TRUE (task.startRename (manager().getRenameAccess(), newName, oldName, view));
        view.setProperty ("colLBState", "[3]", nullptr);
        EXPECT_EQ (task.savedGuiProperties["colLBState"].toString(), "[0]"); // a copy
        ASSERT_TRUE (lyrntest::pumpUntil ([this] { return completed; }));
    }

    juce::StringArray collectionsInFiles (const juce::String& prefix)
    {
        juce::StringArray out;
        for (int i = 0; i < 5; ++i)
            out.add (readPatch (userFolder().getChildFile (prefix + juce::String (i) + ".xml")).getChildWithName ("metadata")["collection"].toString());
        return out;
    }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
    std::map<juce::String, juce::ValueTree> before;
    ThreadTasks::RenameCollectionTask task;
    bool completed = false;
};
} // namespace

TEST_F (RenameCollection, RewritesEveryFileOfTheCollectionAndNothingElse)
{
    rename ("Renamed", "Five");
    EXPECT_EQ (task.getNumRewritten(), 5);
    EXPECT_EQ (collectionsInFiles ("Five ").joinIntoString (","), "Renamed,Renamed,Renamed,Renamed,Renamed");

    for (const auto& [path, tree] : snapshotFiles())
    {
        SCOPED_TRACE (path);
        auto expected = before.at (path).createCopy();
        if (juce::File (path).isAChildOf (userFolder()))
            expected.getChildWithName ("metadata").setProperty ("collection", "Renamed", nullptr);
        EXPECT_TRUE (tree.isEquivalentTo (expected));
    }

    // The library follows, in memory and in its file.
    const auto stored = corvane::loadCompressedValueTree (juce::File (corvane::getMetadataLibraryFile()));
    for (const auto& lib : { manager().getLibraryTree(), stored })
    {
        int renamed = 0;
        for (const auto& entry : lib)
        {
            EXPECT_NE (entry["collection"].toString(), "Five");
            renamed += entry["collection"].toString() == "Renamed" ? 1 : 0;
        }
        EXPECT_EQ (renamed, 5);
    }
}

TEST_F (RenameCollection, ACollectionNoEntryUsesRewritesNothing)
{
    const auto libraryFile = juce::File (corvane::getMetadataLibraryFile());
    const auto stamp = libraryFile.getLastModificationTime();
    rename ("Other", "Nobody Uses This");
    EXPECT_EQ (task.getNumToRewrite(), 0);
    EXPECT_FALSE (task.wasCutShort());

    const auto after = snapshotFiles();
    ASSERT_EQ (after.size(), before.size());
    for (const auto& [path, tree] : after)
        EXPECT_TRUE (tree.isEquivalentTo (before.at (path))) << path;
    EXPECT_EQ (libraryFile.getLastModificationTime(), stamp);
}

TEST_F (RenameCollection, ARunCutShortLeavesWholeFilesAndALibraryThatMatchesThem)
{
    task.onFileDone = [this] (int done) { if (done == 2) task.signalThreadShouldExit(); };
    rename ("Renamed", "Five");
    EXPECT_TRUE (task.wasCutShort());
    EXPECT_EQ (task.getNumRewritten(), 2);
    auto inFiles = collectionsInFiles ("Five ");
    inFiles.sort (false);
    EXPECT_EQ (inFiles.joinIntoString (","), "Five,Five,Five,Renamed,Renamed");

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        const auto file = userFolder().getChildFile ("Five " + juce::String (i) + ".xml");
        const auto patch = readPatch (file);
        ASSERT_TRUE (patch.getChildWithName ("parameter_data").isValid()); // whole
        const auto entry = manager().getLibraryTree().getChildWithProperty ("path", file.getFullPathName());
        EXPECT_EQ (entry["collection"], patch.getChildWithName ("metadata")["collection"]);
    }

    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, true).size(), 5); // no temporary left
}

// A patch whose file is not named after it keeps its file: the rename writes
// that file, leaves alone the file that carries the patch's name (another
// patch), and a refresh then finds the patch once, in the new collection.
TEST_F (RenameCollection, RewritesEachPatchInItsOwnFile)
{
    auto odd = readPatch (userFolder().getChildFile ("Five 0.xml"));
    odd.getChildWithName ("metadata").setProperty ("name", "Five Odd", nullptr);
    const auto oddFile = userFolder().getChildFile ("odd-file.xml");
    ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (odd, oddFile));

    // "Five Odd.xml" holds another patch, of another collection.
    auto other = odd.createCopy();
    other.getChildWithName ("metadata").setProperty ("name", "Someone Else", nullptr);
    other.getChildWithName ("metadata").setProperty ("collection", "Elsewhere", nullptr);
    const auto namesake = userFolder().getChildFile ("Five Odd.xml");
    ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (other, namesake));

    manager().rebuildLibrary (nullptr);
    before = snapshotFiles();
    rename ("Renamed", "Five");
    EXPECT_EQ (task.getNumRewritten(), 6);

    EXPECT_EQ (readPatch (oddFile).getChildWithName ("metadata")["collection"].toString(), "Renamed");
    EXPECT_TRUE (readPatch (namesake).isEquivalentTo (before.at (namesake.getFullPathName())));
    EXPECT_EQ (snapshotFiles().size(), before.size());

    manager().rebuildLibrary (nullptr);
    EXPECT_TRUE (manager().getLibrary().getDuplicateList().empty());
    const auto entry = manager().getLibraryTree().getChildWithProperty ("name", "Five Odd");
    EXPECT_EQ (entry["path"].toString(), oddFile.getFullPathName());
    EXPECT_EQ (entry["collection"].toString(), "Renamed");
}
