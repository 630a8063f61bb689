/*
 * Checks two paths in one test. The first runs from the save panel's default state, through its
 * tags, into a patch's metadata. The second runs from written patch files to a collection file
 * that is read back. Each step feeds the next: the panel state becomes the save input, the parsed
 * patch is written to a temporary folder, and a collection built from that file and from a file of
 * plain text must keep only the patch.
 */
#include "browser/KvJuce_UPB_CollectionFile.h"
#include "browser/KvJuce_UPB_SavePanelState.h"
#include "library/KvJuce_UniversalPatchManager.h"
#include "library/PatchFixture.h"

TEST (BrowserTrees, SavePanelInputAndCollectionFile)
{
    auto state = KvJuce_UPB_SavePanelState::createDefault();
    EXPECT_EQ (state.getType().toString(), "IVT_State");
    EXPECT_EQ (state["name"].toString(), "Untitled");
    EXPECT_EQ (state["collection"].toString(), "Init");
    EXPECT_EQ (state.getPropertyName (4).toString(), "types0");
    EXPECT_EQ (state.getPropertyName (5).toString(), "timbres0");

    KvJuce_UPB_SavePanelState::setTags (state, "timbres", { "Warm", "NO TAG", "Wide" });
    auto patch = KvJuce_UniversalPatchManager::createEmptyPatch();
    KvJuce_UniversalPatchManager::parseUserInputtedMetadata (patch, KvJuce_UPB_SavePanelState::makeSaveInput (state));
    const auto metadata = patch.getChildWithName ("metadata");
    // The "NO TAG" entry is dropped when parsed, leaving "Warm,Wide," with its trailing comma,
    // while types, never set, stay empty.
    EXPECT_EQ (metadata["timbres"].toString(), "Warm,Wide,");
    EXPECT_EQ (metadata["types"].toString(), "");
    EXPECT_EQ (metadata["collection"].toString(), "Init");
    EXPECT_EQ (metadata["favourite"].toString(), "0");

    lyrntest::TempDataRoot root;
    const auto patchFile = root.folder.getChildFile ("One.xml");
    const auto notXml = root.folder.getChildFile ("Two.xml");
    ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (patch, patchFile));
    notXml.replaceWithText ("nope");

    const auto file = root.folder.getChildFile (juce::String ("Strings") + KvJuce_UPB_CollectionFile::fileExtension);
    // Two.xml holds "nope", not XML, so the collection read back has only the one patch, and
    // reading Two.xml directly gives an invalid tree.
    const auto collection = KvJuce_UPB_CollectionFile::create (KvJuce_UPB_CollectionFile::nameForFile (file), { patchFile, notXml });
    ASSERT_TRUE (KvJuce_UPB_CollectionFile::write (collection, file));

    const auto read = KvJuce_UPB_CollectionFile::read (file);
    EXPECT_EQ (read["name"].toString(), "Strings");
    EXPECT_EQ (read["instrument"].toString(), "Lyrn IV");
    ASSERT_EQ (read.getNumChildren(), 1);
    EXPECT_TRUE (read.getChild (0).isEquivalentTo (patch));
    EXPECT_FALSE (KvJuce_UPB_CollectionFile::read (notXml).isValid());
}
