/*
 * Tests the collection rename end to end. Every file of the renamed collection is rewritten, and
 * every other file stays equivalent to the baseline. The library follows in memory and in its
 * stored file. A collection no entry uses rewrites nothing and leaves the library file untouched.
 * A patch stored under another file name is rewritten in that file and found once after a refresh.
 */
#include "tests/browser/RenameCollectionFixture.h"

using lyrntest::RenameCollection;

TEST_F (RenameCollection, RewritesEveryFileOfTheCollectionAndNothingElse)
{
    rename ("Renamed", "Five");
    EXPECT_EQ (task.getNumRewritten(), 5);
    EXPECT_EQ (collectionsInFiles ("Five ").joinIntoString (","), "Renamed,Renamed,Renamed,Renamed,Renamed");

    for (const auto& [path, tree] : snapshotFiles())
    {
        SCOPED_TRACE (path);
        // The expectation is the baseline tree with only the collection changed, and only for User
        // files. The Factory files must stay equivalent to their baseline.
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
    // An unchanged modification time shows the library file was not rewritten.
    const auto stamp = libraryFile.getLastModificationTime();
    rename ("Other", "Nobody Uses This");
    // Nothing to rewrite must still complete normally, not be reported as cut short.
    EXPECT_EQ (task.getNumToRewrite(), 0);
    EXPECT_FALSE (task.wasCutShort());

    const auto after = snapshotFiles();
    ASSERT_EQ (after.size(), before.size());
    for (const auto& [path, tree] : after)
        EXPECT_TRUE (tree.isEquivalentTo (before.at (path))) << path;
    EXPECT_EQ (libraryFile.getLastModificationTime(), stamp);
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
    // Six files are rewritten: the five "Five" files plus odd-file.xml. The namesake belongs to
    // "Elsewhere" and is not counted.
    EXPECT_EQ (task.getNumRewritten(), 6);

    EXPECT_EQ (readPatch (oddFile).getChildWithName ("metadata")["collection"].toString(), "Renamed");
    EXPECT_TRUE (readPatch (namesake).isEquivalentTo (before.at (namesake.getFullPathName())));
    EXPECT_EQ (snapshotFiles().size(), before.size());

    // After a fresh rebuild, the patch appears once, at odd-file.xml, with the new collection.
    manager().rebuildLibrary (nullptr);
    EXPECT_TRUE (manager().getLibrary().getDuplicateList().empty());
    const auto entry = manager().getLibraryTree().getChildWithProperty ("name", "Five Odd");
    EXPECT_EQ (entry["path"].toString(), oddFile.getFullPathName());
    EXPECT_EQ (entry["collection"].toString(), "Renamed");
}
