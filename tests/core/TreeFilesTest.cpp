/*
 * Tests the paths DataFolders computes, both under a temporary data root and with none. It also
 * tests the legacy library folder read from a prefs file and the global directory list read from
 * the props file. The remaining tests cover saving and loading compressed ValueTrees: the stream
 * format, in-place replacement, rejection of malformed or over-promising streams, and concurrent
 * writers. Each test's TempDataRoot sets the data root that the path functions read.
 */
#include "core/CompressedValueTree.h"
#include "core/DataFolders.h"
#include "tests/TestFolders.h"

#include <gtest/gtest.h>

#include <thread>

using namespace corvane;

TEST (DataFolders, EveryPathLiesUnderTheDataRootOrJucesSpecialFolder)
{
    {
        // The text paths join "/..." to the special folder's own path as it is
        // (on Windows "\\"-separated); the File paths are normalised.
        lyrntest::TempDataRoot root;
        // Under a root, the common data, user data and documents folders map to the root's
        // CommonAppData, AppData and Documents children, as the expectations below show.
        const auto common = root.folder.getChildFile ("CommonAppData").getFullPathName();
        const auto appData = root.folder.getChildFile ("AppData");
        EXPECT_EQ (getGuiAssetContainerFile(), common + "/Corvane/Lyrn IV/data.cpt2");
        EXPECT_EQ (getImagesFolder(), common + "/Corvane/Lyrn IV/Images/");
        EXPECT_EQ (getFactoryPatchesFolder(), common + "/Corvane/Lyrn IV/Patches");
        EXPECT_EQ (getUserPatchesFolder(), root.folder.getChildFile ("Documents").getFullPathName() + "/Corvane/Lyrn IV/User Patches");
        EXPECT_EQ (getPropsFile().getFullPathName(), appData.getChildFile ("Corvane/Lyrn IV/Data/props.corvane").getFullPathName());
        EXPECT_EQ (getMetadataLibraryFile().getFullPathName(), appData.getChildFile ("Corvane/Lyrn IV/Data/UPB_md_lib.corvane").getFullPathName());
        EXPECT_EQ (getBankCatalogueFile().getFullPathName(), root.folder.getChildFile ("CommonAppData/Corvane/Lyrn IV/Lyrn_IV_b_l.corvane").getFullPathName());
        // No prefs file exists here, so the default legacy folder is expected.
        EXPECT_EQ (getLegacyLibraryFolder(), common + "/Corvane/Lyrn IV/Tarrowline Library/");
    }

    // Without a root: JUCE's special folders (on Linux the machine-wide one is /opt).
    // Only paths are computed here; nothing is read or written.
    const auto testRoot = getDataRoot();
    setDataRoot ({});
    EXPECT_EQ (getGuiAssetContainerFile(),
               juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getFullPathName() + "/Corvane/Lyrn IV/data.cpt2");
    EXPECT_EQ (getPropsFile(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                   .getChildFile ("Corvane/Lyrn IV/Data/props.corvane"));
    setDataRoot (testRoot);
}

TEST (DataFolders, LegacyFolderComesFromTheFirstExistingPrefsEntry)
{
    lyrntest::TempDataRoot root;
    const auto prefs = getSpecialFolder (juce::File::commonApplicationDataDirectory).getChildFile ("Corvane/Tarrowline/Preferences/Tarrowline.prefs");
    const auto first = root.folder.getChildFile ("first"), second = root.folder.getChildFile ("second");
    // Only the second folder exists at this point.
    second.createDirectory();
    prefs.create();

    // The entry for the existing second folder comes first, so its path is returned.
    prefs.replaceWithText ("library_folder = \"" + second.getFullPathName() + "\"\nlibrary_folder = \"" + first.getFullPathName() + "\"\n");
    EXPECT_EQ (getLegacyLibraryFolder(), second.getFullPathName());

    // The first line wins even when only the second names an existing folder.
    prefs.replaceWithText ("other = \"x\"\nlibrary_folder = \"" + first.getFullPathName() + "\"\nlibrary_folder = \"" + second.getFullPathName() + "\"\n");
    // The first matching entry names a folder that does not exist, so the default is returned and
    // the later entry is never used.
    EXPECT_EQ (getLegacyLibraryFolder(), root.folder.getChildFile ("CommonAppData").getFullPathName() + "/Corvane/Lyrn IV/Tarrowline Library/");

    // Keys keep their case: another spelling is another key.
    first.createDirectory();
    // "Library_Folder" does not match, so the lowercase entry naming the second folder is the one
    // read.
    prefs.replaceWithText ("Library_Folder = \"" + first.getFullPathName() + "\"\nlibrary_folder = \"" + second.getFullPathName() + "\"\n");
    EXPECT_EQ (getLegacyLibraryFolder(), second.getFullPathName());
}

TEST (DataFolders, GlobalDirectoryListFromThePropsFile)
{
    lyrntest::TempDataRoot root;
    EXPECT_EQ (loadGlobalDirectoryList(), getDefaultDirectoryList()); // no props file
    EXPECT_EQ (getDefaultDirectoryList().size(), 3);

    juce::ValueTree props ("props"), upb ("UPB_Props"), list ("GlobalDirectoryList");
    props.appendChild (upb, nullptr);
    // ValueTree children are shared handles, so later changes to upb and list show up in props.
    // Each change needs a new save.
    ASSERT_TRUE (saveCompressedValueTree (props, getPropsFile()));
    EXPECT_EQ (loadGlobalDirectoryList(), getDefaultDirectoryList()); // no list

    upb.appendChild (list, nullptr);
    ASSERT_TRUE (saveCompressedValueTree (props, getPropsFile()));
    EXPECT_TRUE (loadGlobalDirectoryList().isEmpty()); // an empty list stays empty

    const auto one = root.folder.getChildFile ("a/one"), two = root.folder.getChildFile ("b/two");
    // The property names Dir0 and Dir1 set the order the loaded list has.
    list.setProperty ("Dir0", one.getFullPathName(), nullptr);
    list.setProperty ("Dir1", two.getFullPathName(), nullptr);
    ASSERT_TRUE (saveCompressedValueTree (props, getPropsFile()));
    EXPECT_EQ (loadGlobalDirectoryList(), juce::Array<juce::File> ({ one, two }));
}

TEST (CompressedValueTree, RoundTripsReplacesAndRejectsJunk)
{
    lyrntest::TempDataRoot root;
    const auto file = root.folder.getChildFile ("new/sub/tree.corvane"); // parents created

    juce::ValueTree big ("MD_LIB");
    for (int i = 0; i < 200; ++i)
        big.appendChild (juce::ValueTree ("Patch", { { "name", "Patch " + juce::String (i) } }), nullptr);
    ASSERT_TRUE (saveCompressedValueTree (big, file));

    // zlib format (RFC 1950): CMF 0x78, header check divisible by 31.
    juce::MemoryBlock raw;
    file.loadFileAsData (raw);
    EXPECT_EQ ((juce::uint8) raw[0], 0x78);
    // For example, the header bytes 0x78 0x9C give 30876, which is 31 × 996.
    EXPECT_EQ ((((juce::uint8) raw[0] << 8) | (juce::uint8) raw[1]) % 31, 0);

    const juce::ValueTree small ("props", { { "k", 1 } });
    // The smaller tree replaces the larger file. Equivalence shows that no bytes of the old file
    // trail after it.
    ASSERT_TRUE (saveCompressedValueTree (small, file));
    EXPECT_TRUE (loadCompressedValueTree (file).isEquivalentTo (small));
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1); // no temporary left

    const auto junk = root.folder.getChildFile ("junk");
    junk.replaceWithText ("not a zlib stream");
    EXPECT_FALSE (loadCompressedValueTree (junk).isValid());
    junk.replaceWithText ({});
    EXPECT_FALSE (loadCompressedValueTree (junk).isValid());
    // A folder and a missing file both load as invalid trees.
    EXPECT_FALSE (loadCompressedValueTree (root.folder).isValid());
    EXPECT_FALSE (loadCompressedValueTree (root.folder.getChildFile ("absent")).isValid());

    // Counts that promise more than the stream holds (JUCE's reader would loop
    // two billion times or reserve gigabytes), and trees with bytes left over.
    const auto zipped = [&] (std::initializer_list<int> bytes)
    {
        // FileOutputStream appends to an existing file, so the position is reset and the file
        // truncated before each write. The zip stream is declared after out, so it is destroyed
        // and finishes its data first.
        juce::FileOutputStream out (junk);
        out.setPosition (0);
        out.truncate();
        juce::GZIPCompressorOutputStream zip (out);
        for (auto b : bytes)
            zip.writeByte ((char) b);
    };

    // "p", 0 names the tree, and each count is a size byte followed by little-endian bytes. So 4,
    // 0xff, 0xff, 0xff, 0x7f claims 2147483647 properties, children or value bytes, far more than
    // the stream holds.
    for (const auto& bytes : { std::initializer_list<int> { 'p', 0, 4, 0xff, 0xff, 0xff, 0x7f },           // properties
                               std::initializer_list<int> { 'p', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f },        // children
                               std::initializer_list<int> { 'p', 0, 1, 1, 'k', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 0 }, // value
                               std::initializer_list<int> { 'p', 0, 1, 1, 'k', 0, 1, 3, 5, 0xe2, 0, 0 },  // broken UTF-8
                               std::initializer_list<int> { 'p', 0, 0, 0, 'x' } })                        // left over
    {
        zipped (bytes);
        EXPECT_FALSE (loadCompressedValueTree (junk).isValid());
    }

    // One property "k" with a five-byte value (1, 7, 0, 0, 0), followed by a child count of 0.
    zipped ({ 'p', 0, 1, 1, 'k', 0, 1, 5, 1, 7, 0, 0, 0, 0 }); // counts are compressed ints: size byte, then bytes
    EXPECT_EQ ((int) loadCompressedValueTree (junk)["k"], 7);

    // A save that cannot be written leaves the old file alone.
    const auto blocked = root.folder.getChildFile ("blocked");
    // A file sits where the save's parent folder would have to be created.
    blocked.replaceWithText ("file in the way");
    EXPECT_FALSE (saveCompressedValueTree (small, blocked.getChildFile ("t.corvane")));
    // The failed save leaves the blocking file's content unchanged.
    EXPECT_EQ (blocked.loadFileAsString(), "file in the way");
}

TEST (CompressedValueTree, ConcurrentWritersNeverLeaveAPartialFile)
{
    lyrntest::TempDataRoot root;
    const auto file = root.folder.getChildFile ("props.corvane");
    // The "writer" property and the v values depend on n, so the two writers' trees differ.
    auto makeTree = [] (int n)
    {
        juce::ValueTree t ("props", { { "writer", n } });
        for (int i = 0; i < 300; ++i)
            t.appendChild (juce::ValueTree ("e", { { "v", juce::String::repeatedString ("x", 40) + juce::String (i * n) } }), nullptr);
        return t;
    };

    // The file exists before the reader starts, so an absent file never counts as invalid.
    ASSERT_TRUE (saveCompressedValueTree (makeTree (1), file));
    std::atomic<bool> done { false };
    std::atomic<int> invalid { 0 };

    std::thread reader ([&]
    {
        // The reader counts every load that fails, over the whole time the writers run.
        while (! done)
            if (! loadCompressedValueTree (file).isValid())
                ++invalid;
    });

    std::vector<std::thread> writers;
    for (int w = 1; w <= 2; ++w)
        writers.emplace_back ([&, w] { for (int i = 0; i < 30; ++i) saveCompressedValueTree (makeTree (w), file); });

    for (auto& t : writers)
        t.join();
    // done is set only after both writers have joined.
    done = true;
    reader.join();

    EXPECT_EQ (invalid.load(), 0);
    const auto last = loadCompressedValueTree (file);
    // Either writer may have saved last, but the file must hold one complete tree.
    EXPECT_TRUE (last.isEquivalentTo (makeTree (1)) || last.isEquivalentTo (makeTree (2)));
}
