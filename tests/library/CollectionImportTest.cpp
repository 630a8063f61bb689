/*
 * Tests importing collection files and archives into the patch library through a fixture that owns
 * a processor and reaches the library through its patch manager. One test exports a collection and
 * imports it back, then checks the rejection flag for each kind of refused input. Another feeds a
 * collection of hostile patch names and checks that only legal names are written, and only inside
 * the user folder. A standalone test drives the tree parser with malformed byte streams, and the
 * last copies archives into the library folder. Each import returns an error flag and adds to
 * three counters kept in the fixture, so every expected count string in a test is cumulative.
 */
#include "browser/KvJuce_UPB_CollectionFile.h"
#include "library/Lyrn2_MDL_Manager.h"
#include "library/PatchFixture.h"

namespace
{
using lyrntest::PatchFixture;
using Flag = KvJuce_UPB_MDL_Manager::ErrorFlag;

// Running totals that importCollection adds to by reference. They are never reset within a test,
// so "2/0/0" after several refused imports shows that those imports counted nothing.
struct Counts
{
    int imported = 0, invalid = 0, duplicates = 0;
    // Formats as imported/invalid/duplicates; imported 2, invalid 10 and duplicates 3 give
    // "2/10/3".
    juce::String text() const { return juce::String (imported) + "/" + juce::String (invalid) + "/" + juce::String (duplicates); }
};

class CollectionImport : public PatchFixture
{
protected:
    Lyrn2_PatchManager& manager() { return processor->getPatchManager(); }
    // The static_cast relies on getLibrary returning a Lyrn2_MDL_Manager, whose importCollection
    // and prepareImport these tests call.
    Lyrn2_MDL_Manager& library() { return static_cast<Lyrn2_MDL_Manager&> (manager().getLibrary()); }
    // Returns the first entry whose name matches, or an invalid tree when none does. Reading
    // ["path"] from an invalid tree gives an empty string, which the "Keep" check relies on.
    juce::ValueTree entry (const juce::String& name) { return library().getLibraryTree().getChildWithProperty ("name", name); }

    Flag import (const juce::File& file) { return library().importCollection (file, counts.imported, counts.invalid, counts.duplicates); }

    /** Every file under the data root with its size and time, to see that nothing else changed. */
    juce::StringArray filesUnderRoot (const juce::File& except = {})
    {
        juce::StringArray out;
        // With the default argument every file is kept; otherwise files inside except are dropped.
        // Because each line joins path, size and modification time, equal snapshots mean no file
        // was created, removed, resized or touched.
        for (const auto& f : root.folder.findChildFiles (juce::File::findFiles, true))
            if (! f.isAChildOf (except) || except == juce::File())
                out.add (f.getFullPathName() + " " + juce::String (f.getSize()) + " " + juce::String (f.getLastModificationTime().toMilliseconds()));
        // Sorting makes two snapshots comparable whatever order the directory walk returns.
        out.sort (false);
        return out;
    }

    juce::StringArray userFiles()
    {
        juce::StringArray names;
        // Directories are listed too, so a subfolder created from a path-like patch name would
        // show up in the result.
        for (const auto& f : userFolder().findChildFiles (juce::File::findFiles | juce::File::findDirectories, true))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    juce::ValueTree patchNamed (const juce::String& name, const juce::Identifier& type = "patch")
    {
        // Every test patch is the factory Init patch under another name and, when given, another
        // root type, so only the name or type decides how the import treats it.
        auto patch = readPatch (factoryFolder().getChildFile ("Init.xml"));
        juce::ValueTree typed (type);
        typed.copyPropertiesAndChildrenFrom (patch, nullptr);
        typed.getChildWithName ("metadata").setProperty ("name", name, nullptr);
        return typed;
    }

    // Files go into a Downloads folder under the data root, outside the user and library folders
    // but still inside every filesUnderRoot snapshot.
    juce::File scratch (const juce::String& name) { return root.folder.getChildFile ("Downloads").getChildFile (name); }

    Counts counts;
    // Each test builds its own processor, and through it its own library, over the fixture's data
    // root.
    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
};
} // namespace

TEST_F (CollectionImport, ExportThenImportGivesTheSamePatchTreesInLibraryOrder)
{
    userFolder().createDirectory();
    juce::StringArray names;
    // Names are gathered in library tree order; the export must list its children in this same
    // order.
    for (const auto& e : library().getLibraryTree())
        if (e["collection"].toString() == "Voices")
            names.add (e["name"].toString());
    ASSERT_EQ (names.size(), 2);

    const auto file = scratch (juce::String ("Voices") + KvJuce_UPB_CollectionFile::fileExtension);
    ASSERT_TRUE (KvJuce_UPB_CollectionFile::exportCollection (library().getLibraryTree(), "Voices", file));
    const auto exported = KvJuce_UPB_CollectionFile::read (file);
    ASSERT_EQ (exported.getNumChildren(), 2);
    EXPECT_EQ (exported["name"].toString(), "Voices");

    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (exported.getChild (i).getChildWithName ("metadata")["name"].toString(), names[i]);
        // Each exported child must equal, tree for tree, the patch file that its library entry
        // points to.
        EXPECT_TRUE (exported.getChild (i).isEquivalentTo (readPatch (juce::File (entry (names[i])["path"].toString()))));
    }

    // While the patches still exist the import is refused. Once they are deleted, the same file
    // imports both patches and the counts become "2/0/0".
    EXPECT_EQ (import (file), Flag::collectionExists);
    library().deletePatches (names, false);
    EXPECT_EQ (import (file), Flag::noError);
    EXPECT_EQ (counts.text(), "2/0/0");

    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE (readPatch (userFolder().getChildFile (names[i] + ".xml")).isEquivalentTo (exported.getChild (i))) << names[i];

    // The patches are in the library, and its file, as they are written:
    // again, before any refresh, the collection is found and nothing written.
    const auto stored = corvane::loadCompressedValueTree (library().getLibraryFile());
    for (const auto& name : names)
    {
        // Right after the import both the live tree and the compressed library file already point
        // at the user copies, with no rebuild needed.
        EXPECT_EQ (entry (name)["path"].toString(), userFolder().getChildFile (name + ".xml").getFullPathName());
        EXPECT_EQ (stored.getChildWithProperty ("name", name)["path"], entry (name)["path"]) << name;
    }

    // A repeated import is refused without touching any file under the root, the library file
    // included.
    const auto before = filesUnderRoot();
    EXPECT_EQ (import (file), Flag::collectionExists);
    EXPECT_EQ (filesUnderRoot(), before);

    // A full rescan keeps the user paths, and the collection is still recognised as present.
    manager().rebuildLibrary (nullptr);
    for (const auto& name : names)
        EXPECT_EQ (entry (name)["path"].toString(), userFolder().getChildFile (name + ".xml").getFullPathName());
    EXPECT_EQ (import (file), Flag::collectionExists);

    // Other instruments, other files, and no user folder write nothing.
    auto other = exported.createCopy();
    // Changing the name avoids the collectionExists case, so the foreign instrument alone decides
    // the flag.
    other.setProperty ("name", "Elsewhere", nullptr);
    other.setProperty ("instrument", "Another Synth", nullptr);
    const auto otherFile = scratch ("Elsewhere.Lyr4Col");
    ASSERT_TRUE (KvJuce_UPB_CollectionFile::write (other, otherFile));
    EXPECT_EQ (import (otherFile), Flag::wrongInstrument);

    const auto notCollection = scratch ("Library.Lyr4Col");
    // A valid compressed tree of another type, plain text and a missing file all give
    // notACollection; a missing file has no flag of its own.
    corvane::saveCompressedValueTree (juce::ValueTree ("MD_LIB"), notCollection);
    EXPECT_EQ (import (notCollection), Flag::notACollection);
    notCollection.replaceWithText ("plain text");
    EXPECT_EQ (import (notCollection), Flag::notACollection);
    EXPECT_EQ (import (scratch ("Missing.Lyr4Col")), Flag::notACollection);

    // Setting the instrument back to "Lyrn IV" leaves the directory list as the only reason for
    // refusal. Index 1 of the list is read as the user folder: a missing folder there and a list
    // cut short before it both give noUserDirectory, and the saved list is restored afterwards.
    other.setProperty ("instrument", "Lyrn IV", nullptr);
    KvJuce_UPB_CollectionFile::write (other, otherFile);
    auto& folders = manager().getDirectoryList();
    const auto saved = folders;
    folders.set (1, root.folder.getChildFile ("No User Folder"));
    EXPECT_EQ (import (otherFile), Flag::noUserDirectory);
    folders.removeRange (1, folders.size());
    EXPECT_EQ (import (otherFile), Flag::noUserDirectory);
    folders = saved;

    // The refused imports added nothing, so the totals are still those of the one successful
    // import.
    EXPECT_EQ (counts.text(), "2/0/0");
    names.sort (false);
    // The user folder holds exactly the two imported files. Joining the sorted names with ".xml,"
    // and appending ".xml" gives, for example, "A.xml,B.xml".
    EXPECT_EQ (userFiles().joinIntoString (","), names.joinIntoString (".xml,") + ".xml");
}

TEST_F (CollectionImport, AHostileCollectionStaysInsideTheUserFolderAndReplacesNothing)
{
    userFolder().createDirectory();
    // This file holds text that is not a patch; the collection's "Keep" patch must neither replace
    // it nor be listed.
    userFolder().getChildFile ("Keep.xml").replaceWithText ("keep me");

    juce::ValueTree collection (KvJuce_UPB_CollectionFile::collectionType);
    collection.setProperty ("name", "Hostile", nullptr);
    collection.setProperty ("instrument", "Lyrn IV", nullptr);

    // Names that are no single file name inside the folder count as invalid.
    for (auto* name : { "../Evil", "..\\Evil", "/tmp/Evil", "sub/Evil", "CON", "", ":Evil?", "Ev\nil" })
        collection.appendChild (patchNamed (name), nullptr);

    collection.appendChild (patchNamed ("Good"), nullptr);
    collection.appendChild (patchNamed ("Good"), nullptr);        // a duplicate inside the collection
    collection.appendChild (patchNamed ("Keep"), nullptr);        // a file the user has already
    collection.appendChild (patchNamed ("Init"), nullptr);        // a name the library has
    collection.appendChild (patchNamed ("Trimmed. "), nullptr);   // made legal: "Trimmed"
    // A root type other than "patch" and, on the next line, a patch with no metadata are invalid
    // too. With the eight names above they make the ten invalid patches.
    collection.appendChild (patchNamed ("Typed", "preset"), nullptr);
    collection.appendChild (juce::ValueTree ("patch"), nullptr);

    // 200 copies of é make a name whose characters are all legal, but its file cannot be written.
    // The error channel reports it, and it counts in none of the three totals.
    juce::String tooLong; // a legal name no file system takes
    for (int i = 0; i < 200; ++i)
        tooLong += juce::String::charToString (0xe9);
    collection.appendChild (patchNamed (tooLong), nullptr);

    const auto file = scratch ("Hostile.Lyr4Col");
    ASSERT_TRUE (KvJuce_UPB_CollectionFile::write (collection, file));
    // Outside the user folder only the library file changes (it lists what was written).
    const auto outsideButLibrary = [this]
    {
        juce::StringArray files;
        for (const auto& line : filesUnderRoot (userFolder()))
            if (! line.startsWith (library().getLibraryFile().getFullPathName() + " "))
                files.add (line);
        return files;
    };
    // The snapshot leaves out files inside the user folder and the library file's own line,
    // because the import is allowed to change only those.
    const auto outside = outsideButLibrary();

    EXPECT_EQ (import (file), Flag::noError);
    // Good and Trimmed are imported. The duplicates are the second Good, Keep (the file exists)
    // and Init (the library has it).
    EXPECT_EQ (counts.text(), "2/10/3"); // the unwritable one counts nowhere
    EXPECT_TRUE (manager().getErrorChannel().getLastMessage().contains ("could not be written"));
    EXPECT_EQ (userFiles().joinIntoString (","), "Good.xml,Keep.xml,Trimmed.xml");
    EXPECT_EQ (userFolder().getChildFile ("Keep.xml").loadFileAsString(), "keep me");
    EXPECT_EQ (readPatch (userFolder().getChildFile ("Trimmed.xml")).getChildWithName ("metadata")["name"].toString(), "Trimmed");
    EXPECT_EQ (outsideButLibrary(), outside);
    EXPECT_TRUE (entry ("Good").isValid() && entry ("Trimmed").isValid());
    EXPECT_EQ (entry ("Keep")["path"].toString(), ""); // not imported: no entry
    // An absolute name must not have escaped to its own path outside the folder.
    EXPECT_FALSE (juce::File ("/tmp/Evil.xml").exists());

    // A truncated file is no collection at all.
    juce::MemoryBlock whole;
    // The whole file is kept for the truncation cases, and the user folder is emptied so that any
    // partial write would show in userFiles.
    ASSERT_TRUE (file.loadFileAsData (whole));
    userFolder().deleteRecursively();
    userFolder().createDirectory();

    for (auto fraction : { 0.1, 0.5, 0.9 })
    {
        // Cut to 10%, 50% and 90% of its bytes, the file must be refused as a whole each time.
        file.replaceWithData (whole.getData(), (size_t) ((double) whole.getSize() * fraction));
        EXPECT_EQ (import (file), Flag::notACollection) << fraction;
    }

    EXPECT_TRUE (userFiles().isEmpty());
}

TEST (CollectionFile, ParsesOnlyWellFormedTreeStreams)
{
    juce::ValueTree tree (KvJuce_UPB_CollectionFile::collectionType);
    tree.setProperty ("name", "N", nullptr);
    // An array with a nested array, a binary block and an int64 above 32 bits make the round trip
    // cover more than plain strings and ints.
    tree.setProperty ("numbers", juce::Array<juce::var> { 1, 2.5, "three", juce::Array<juce::var> { true } }, nullptr);
    tree.setProperty ("blob", juce::MemoryBlock ("xyz", 3), nullptr);
    tree.appendChild (juce::ValueTree ("patch", { { "big", (juce::int64) 1 << 40 } }), nullptr);
    juce::MemoryOutputStream good;
    tree.writeToStream (good);

    const auto parsed = KvJuce_UPB_CollectionFile::parseTree (good.getData(), good.getDataSize());
    EXPECT_TRUE (parsed.isEquivalentTo (tree));

    const auto stream = [] (std::initializer_list<int> bytes)
    {
        // Writes the collection type name followed by hand-built raw bytes, so each bad case below
        // changes only the fields after the type.
        juce::MemoryOutputStream out;
        out.writeString (KvJuce_UPB_CollectionFile::collectionType);
        for (auto b : bytes)
            out.writeByte ((char) b);
        return out.getMemoryBlock();
    };

    // The chain is 100 levels deep: each tree has type "t", no properties and one child, except
    // the last. parseTree must reject this depth.
    juce::MemoryOutputStream deep;
    for (int i = 0; i < 100; ++i)
    {
        deep.writeString ("t");
        deep.writeCompressedInt (0);
        deep.writeCompressedInt (i < 99 ? 1 : 0);
    }

    // A valid stream with one extra byte must fail, so parseTree accepts only input that holds
    // exactly one tree and nothing after it.
    juce::MemoryBlock trailing (good.getData(), good.getDataSize());
    trailing.append ("x", 1);

    const juce::MemoryBlock bad[] = {
        stream ({ 0x84, 0xff, 0xff, 0xff, 0x7f }),        // two thousand million properties
        stream ({ 0, 0x84, 0xff, 0xff, 0xff, 0x7f }),     // as many children
        stream ({ 0x81, 1, 0 }),                          // a negative count
        stream ({ 0x85, 0, 0, 0, 0, 0 }),                 // a count of five bytes
        stream ({ 1, 1, 'a', 0, 1, 5, 1, 0, 0 }),         // an int value cut short
        stream ({ 1, 1, 0, 0, 0 }),                       // a property without a name
        stream ({ 0 }),                                   // no child count
        deep.getMemoryBlock(),                            // nested beyond reason
        trailing,                                         // more than one tree
        juce::MemoryBlock (good.getData(), good.getDataSize() - 1),
    };

    for (size_t i = 0; i < std::size (bad); ++i)
        EXPECT_FALSE (KvJuce_UPB_CollectionFile::parseTree (bad[i].getData(), bad[i].getSize()).isValid()) << i;

    EXPECT_FALSE (KvJuce_UPB_CollectionFile::readFromData ("\x78\x9c", 2).isValid());
}

TEST_F (CollectionImport, ArchivesAreCopiedIntoTheLibraryFolderOnlyWhenTheyOpenAndNothingIsReplaced)
{
    const auto libraryFolder = root.libraryFolder();
    // Moving the expansion archive out of the library folder and rebuilding leaves its patches out
    // of the library before the import.
    const auto dusk = scratch ("Dusk_Tapes.cpt2");
    dusk.getParentDirectory().createDirectory();
    ASSERT_TRUE (libraryFolder.getChildFile ("Dusk_Tapes.cpt2").moveFileTo (dusk));
    manager().rebuildLibrary (nullptr);
    ASSERT_FALSE (entry ("Dusk Worn Strings").isValid());
    const auto bytes = [] (const juce::File& f) { juce::MemoryBlock m; f.loadFileAsData (m); return m; };
    const auto original = bytes (dusk);

    // The import copies the archive into the library folder and leaves the source byte for byte as
    // it was. Exactly one matching file remains in the library folder, so no temporary copy is
    // left behind.
    EXPECT_EQ (import (dusk), Flag::noError);
    EXPECT_EQ (counts.text(), "2/0/0"); // the two factory patches of the expansion
    EXPECT_EQ (bytes (dusk), original); // the user's archive stays theirs
    EXPECT_EQ (bytes (libraryFolder.getChildFile ("Dusk_Tapes.cpt2")), original);
    EXPECT_EQ (libraryFolder.findChildFiles (juce::File::findFiles, false, "*Dusk*").size(), 1); // no temporary left
    // The archive's patches appear only after a rescan. A second import is then refused because
    // the library folder already holds the archive, and the source stays in place.
    manager().rebuildLibrary (nullptr);
    EXPECT_TRUE (entry ("Dusk Worn Strings").isValid());
    EXPECT_EQ (import (dusk), Flag::collectionExists);
    EXPECT_TRUE (dusk.existsAsFile());

    // One that does not open, one whose name the library folder holds, one
    // with no library folder to go to, and one whose copy is stopped (the
    // editor closing): each stays where it was, and nothing else is written.
    const auto fake = scratch ("Fake.cpt2");
    fake.replaceWithText ("not an archive");
    const auto sameName = scratch ("Library.cpt2");
    ASSERT_TRUE (libraryFolder.getChildFile ("Library.cpt2").copyFileTo (sameName));
    const auto other = scratch ("Other.CPT2");
    ASSERT_TRUE (libraryFolder.getChildFile ("Library.cpt2").copyFileTo (other));
    const auto before = filesUnderRoot();

    // An archive that does not open gives importFailed, and the error message names the file.
    EXPECT_EQ (import (fake), Flag::importFailed);
    EXPECT_TRUE (manager().getErrorChannel().getLastMessage().contains ("Fake.cpt2"));
    EXPECT_EQ (import (sameName), Flag::collectionExists);
    EXPECT_TRUE (manager().getErrorChannel().getLastMessage().contains ("already holds"));

    // Index 2 of the directory list is read as the library folder. A missing folder there and a
    // list cut short before it both give importFailed.
    auto& folders = manager().getDirectoryList();
    const auto saved = folders;
    folders.set (2, root.folder.getChildFile ("No Library Folder"));
    EXPECT_EQ (import (other), Flag::importFailed);
    folders.removeRange (2, folders.size());
    EXPECT_EQ (import (other), Flag::importFailed);
    folders = saved;

    // The task is built by prepareImport and run with its stop already signalled. The deliveries
    // it queued on the run are then invoked by hand, and only after that are the outcome's result
    // and reported flag checked.
    auto outcome = std::make_shared<KvJuce_UPB_MDL_Manager::ImportOutcome>();
    KvJuce_TaskRun stopped;
    stopped.signalThreadShouldExit();
    library().prepareImport (other, outcome) (stopped);
    for (auto& delivery : stopped.takeDeliveries())
        delivery();
    EXPECT_EQ (outcome->result, Flag::importFailed);
    EXPECT_TRUE (outcome->reported);
    EXPECT_TRUE (manager().getErrorChannel().getLastMessage().contains ("stopped"));

    // None of the four refused imports changed any file, and the totals are still those of the
    // first archive import.
    EXPECT_EQ (filesUnderRoot(), before);
    EXPECT_EQ (counts.text(), "2/0/0");
}
