// The favourite flag rewritten in a patch file, and the current path after a
// host restores a state.

#include "browser/KvJuce_UPB_SavePanelState.h"
#include "library/PatchFixture.h"
#include "tests/support/FailingWrites.h"

#include <algorithm>

namespace
{
using lyrntest::FailingWrites;
using lyrntest::PatchFixture;

// Fixture whose processor is built after PatchFixture's constructor has written the generated
// content and deleted the settings and library files, so every test starts from a factory-only
// library.
class PatchFavourite : public PatchFixture
{
protected:
    Lyrn2_PatchManager& manager() { return processor->getPatchManager(); }

    // Saves a patch with a name, an author, a long note and two type tags into the User folder,
    // then returns the path the save is expected to produce, "<name>.xml". The long note gives the
    // file more than short lines, so the later whole-file comparisons also show that a flag
    // rewrite keeps the rest of the text. EXPECT is used rather than ASSERT because gtest's ASSERT
    // macros only work in functions returning void.
    juce::File save (const juce::String& name)
    {
        auto input = KvJuce_UPB_SavePanelState::createDefault();
        input.setProperty ("name", name, nullptr);
        input.setProperty ("author", "Tester", nullptr);
        input.setProperty ("notes", "A long note that is long enough to make the writer wrap its line at sixty", nullptr);
        KvJuce_UPB_SavePanelState::setTags (input, "types", { "Pad", "Sweep" });
        EXPECT_TRUE (manager().savePatch (input, userFolder().getFullPathName()));
        return userFolder().getChildFile (name + ".xml");
    }

    // Returns an invalid tree when no library entry has that name, so indexing it then yields a
    // void var rather than failing.
    juce::ValueTree entry (const juce::String& name) { return manager().getLibraryTree().getChildWithProperty ("name", name); }

    // Initialised after the base constructor has run, so construction scans the freshly generated
    // content.
    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
};
} // namespace

// Hearting rewrites only the attribute in the patch file and updates the entry, the current
// metadata, the selected entry and the library file. Unhearting a patch that is not current
// touches neither the current metadata nor the selection.
TEST_F (PatchFavourite, OnlyTheFlagChangesInTheFileAndTheCurrentPatchFollowsOnlyItself)
{
    const auto file = save ("My Pad");
    const auto before = file.loadFileAsString();
    // Both preconditions matter: without favourite="0" the replace at 45 would change nothing, and
    // without CRLF the comparison could not show that the line endings survive the rewrite.
    ASSERT_TRUE (before.contains ("favourite=\"0\"") && before.contains ("\r\n"));

    // On success setPatchFavourite returns the entry's name; the failure test expects an empty
    // string instead.
    EXPECT_EQ (manager().setPatchFavourite (entry ("My Pad"), true), "My Pad");
    // The expected text is the saved text with exactly one attribute substituted, so any
    // reordering, reformatting or changed line ending fails here.
    EXPECT_EQ (file.loadFileAsString(), before.replace ("favourite=\"0\"", "favourite=\"1\""));
    // The in-memory flag must be an int var, not the text "1", so comparisons against int values
    // in other code hold.
    EXPECT_TRUE (entry ("My Pad")["favourite"].isInt());
    EXPECT_EQ ((int) entry ("My Pad")["favourite"], 1);
    EXPECT_EQ (manager().getCurrentMetadata()["favourite"].toString(), "1");
    EXPECT_EQ ((int) manager().getLibrary().getSelectedEntry()["favourite"], 1);

    // The library file has the flag too.
    KvJuce_UPB_MDL_Manager reread (manager().getLibrary().getLibraryFile(), nullptr);
    // A second manager reads the library file from disk, so this shows the flag was saved and not
    // only changed in memory.
    ASSERT_TRUE (reread.loadLibrary());
    EXPECT_EQ (reread.getLibraryTree().getChildWithProperty ("name", "My Pad")["favourite"].toString(), "1");

    // Another patch's heart leaves the current patch as it was.
    manager().selectPatchByName ("Init");
    const auto initFlag = manager().getCurrentMetadata()["favourite"];
    EXPECT_EQ (manager().setPatchFavourite (entry ("My Pad"), false), "My Pad");
    EXPECT_EQ (manager().getCurrentMetadata()["favourite"], initFlag);
    EXPECT_EQ (manager().getLibrary().getSelectedEntry()["name"].toString(), "Init");
    EXPECT_EQ ((int) entry ("My Pad")["favourite"], 0);
    // Going from 1 back to 0 must restore the saved file byte for byte.
    EXPECT_EQ (file.loadFileAsString(), before);
}

// Each row points a copy of the Keep entry at a path setPatchFavourite cannot rewrite. Every row
// must return an empty name, leave the file, the library tree, the library file and the current
// metadata unchanged, and produce the expected number of error reports.
TEST_F (PatchFavourite, FilesItCannotKeepOrWriteStayAsTheyWere)
{
    save ("Keep");
    auto& errors = manager().getErrorChannel();

    const auto noMetadata = root.folder.getChildFile ("nometa.xml");
    // The file is valid XML with a patch root but no metadata child, so it parses yet has no flag
    // to set.
    noMetadata.replaceWithText ("<?xml version=\"1.0\"?>\n<patch><parameter_data/></patch>\n");
    const auto notXml = root.folder.getChildFile ("broken.xml");
    // The root element is never closed, so the text does not parse as XML.
    notXml.replaceWithText ("<patch><metadata name=\"Broken\" favourite=\"0\"/>");

    // what labels the trace; path goes into the target's path property; failWrites makes writes
    // fail during the call; reports is the error count expected. A missing file, a folder and an
    // empty path are expected to report nothing, while the other three rows each report once.
    struct Row
    {
        const char* what;
        juce::String path;
        bool failWrites;
        int reports;
    };

    const Row rows[] = {
        { "a missing file", root.folder.getChildFile ("gone.xml").getFullPathName(), false, 0 },
        { "a folder", root.folder.getFullPathName(), false, 0 },
        { "no path", {}, false, 0 },
        { "a file that does not parse", notXml.getFullPathName(), false, 1 },
        { "a patch without metadata", noMetadata.getFullPathName(), false, 1 },
        { "a write that fails", userFolder().getChildFile ("Keep.xml").getFullPathName(), true, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);

        // The failing-write row is skipped when FailingWrites::available() returns false, so the
        // remaining rows still run.
        if (row.failWrites && ! FailingWrites::available())
            continue;

        // Clearing the channel first makes the count at 126 cover this row alone.
        errors.clear();
        // Copies are taken so that later changes to the live trees cannot alter the snapshots they
        // are compared with.
        const auto library = manager().getLibraryTree().createCopy();
        const auto libraryBytes = manager().getLibrary().getLibraryFile().loadFileAsString();
        const auto metadata = manager().getCurrentMetadata().createCopy();
        const juce::File file (row.path);
        juce::MemoryBlock bytes;
        // For a path that cannot be read as a file (missing, a folder, empty), bytes stays empty,
        // so the comparison at 122 then requires that nothing readable appeared there.
        file.loadFileAsData (bytes);

        // A copy keeps the live Keep entry's path intact; only the copy's path is redirected to
        // the row's target.
        auto target = entry ("Keep").createCopy();
        target.setProperty ("path", row.path, nullptr);
        juce::String name;
        {
            // The scope ends FailingWrites before the checks below read the files back.
            std::unique_ptr<FailingWrites> failing;
            if (row.failWrites)
                failing = std::make_unique<FailingWrites>();
            name = manager().setPatchFavourite (target, true);
        }

        EXPECT_EQ (name, juce::String());
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        // Compared as ranges: JUCE's operator== hands an empty block's null data to memcmp.
        EXPECT_TRUE (std::equal (after.begin(), after.end(), bytes.begin(), bytes.end()));
        EXPECT_TRUE (manager().getLibraryTree().isEquivalentTo (library));
        EXPECT_EQ (manager().getLibrary().getLibraryFile().loadFileAsString(), libraryBytes);
        EXPECT_TRUE (manager().getCurrentMetadata().isEquivalentTo (metadata));
        EXPECT_EQ (errors.getMessages().size(), row.reports);
    }

    // The failed write must leave no file matching *temp* in the User folder.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false, "*temp*").size(), 0);
}

// Restoring a host state makes the current path the file of the library entry the state names, or
// empty when no entry has that name. A later quick save must then write into that file's folder
// and never into the factory folder.
TEST_F (PatchFavourite, AHostRestoreMakesTheRestoredPatchsFileCurrent)
{
    const auto file = save ("Mine");
    // The library is saved so that each new processor built below finds the Mine entry.
    ASSERT_TRUE (manager().getLibrary().saveLibrary());
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    // Named as no library entry: no file is current.
    auto orphan = juce::ValueTree::fromXml (*juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()));
    orphan.getChildWithName ("metadata").setProperty ("name", "Nowhere", nullptr);
    juce::MemoryBlock orphanChunk;
    juce::AudioProcessor::copyXmlToBinary (*orphan.createXml(), orphanChunk);
    // The processor is destroyed before the factory files are snapshotted, and a new one is made
    // for each row.
    processor.reset();

    juce::Array<juce::File> factoryFiles;
    factoryFolder().findChildFiles (factoryFiles, juce::File::findFiles, true);
    std::map<juce::String, juce::String> factoryBytes;
    for (const auto& f : factoryFiles)
        factoryBytes[f.getFullPathName()] = f.loadFileAsString();

    struct Row
    {
        const char* what;
        // A reference is enough because chunk and orphanChunk outlive the loop.
        const juce::MemoryBlock& state;
        juce::String path;
    };

    for (const auto& row : { Row { "a library patch", chunk, file.getFullPathName() }, Row { "no such entry", orphanChunk, {} } })
    {
        SCOPED_TRACE (row.what);
        processor = makeProcessor();
        // The start-up patch lives in the factory folder, so a result equal to the user file or to
        // an empty string shows that the restore changed the path.
        ASSERT_TRUE (manager().getCurrentPatchPath().startsWith (factoryFolder().getFullPathName()));
        processor->setStateInformation (row.state.getData(), (int) row.state.getSize());
        EXPECT_EQ (manager().getCurrentPatchPath(), row.path);
    }

    // Saved where the path says, as a quick save does: into the User folder.
    processor = makeProcessor();
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    auto input = KvJuce_UPB_SavePanelState::createDefault();
    input.setProperty ("name", manager().getCurrentPatchName(), nullptr);
    ASSERT_TRUE (manager().savePatch (input, juce::File (manager().getCurrentPatchPath()).getParentDirectory().getFullPathName()));
    EXPECT_EQ (manager().getCurrentPatchPath(), file.getFullPathName());

    juce::Array<juce::File> after;
    factoryFolder().findChildFiles (after, juce::File::findFiles, true);
    // The factory folder must keep the same number of files with the same contents.
    EXPECT_EQ (after.size(), factoryFiles.size());
    for (const auto& f : after)
        EXPECT_EQ (f.loadFileAsString(), factoryBytes[f.getFullPathName()]) << f.getFileName();
}
