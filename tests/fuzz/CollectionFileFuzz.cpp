// The collection importer: any file must read as a collection or as none; a
// tree the strict reader accepts must write out to a stream it reads back the
// same; an import writes only readable patch files, each directly in the user
// folder and counted, and nothing else anywhere; the library the refresh after
// it saves is whole.

#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/FuzzWorld.h"

#include "browser/KvJuce_UPB_CollectionFile.h"
#include "core/CompressedValueTree.h"
#include "library/KvJuce_UPB_MDL_Manager.h"
#include "library/KvJuce_UniversalPatchManager.h"

#include <algorithm>

namespace lyrnfuzz
{
namespace
{
juce::MemoryBlock baselineLibrary;

juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

int depthOf (const juce::ValueTree& tree)
{
    int deepest = 0;

    for (const auto& child : tree)
        deepest = juce::jmax (deepest, depthOf (child));

    return deepest + 1;
}

/** What the strict reader accepts must be a tree it writes out and reads
    back to the very same stream. Text that is no UTF-8 is mended on reading
    (and may then read differently again), so ASCII input alone must take the
    stream as it was written. */
void checkWellFormed (const juce::ValueTree& tree, bool asciiInput)
{
    if (! tree.isValid())
        return;

    if (depthOf (tree) > KvJuce_UPB_CollectionFile::maxDepth + 1)
        fail ("an accepted tree nests deeper than the reader allows");

    const auto written = streamOf (tree);
    const auto again = KvJuce_UPB_CollectionFile::parseTree (written.getData(), written.getSize());

    if (asciiInput && ! again.isValid())
        fail ("an accepted tree, written out, is refused");

    if (again.isValid() && streamOf (again) != written)
        fail ("an accepted tree, written out, reads back differently");
}

juce::ValueTree seedCollection (const juce::String& name, const juce::String& instrument)
{
    juce::Array<juce::File> files;

    for (auto& f : world::factoryPatchesFolder().findChildFiles (juce::File::findFiles, false, "*.xml"))
        if (files.size() < 3)
            files.add (f);

    auto collection = KvJuce_UPB_CollectionFile::create (name, files);
    collection.setProperty ("instrument", instrument, nullptr);

    // New names (one to be made legal, one that cannot be a file name), and
    // one child that is no patch.
    const char* names[] = { "Imported One", "Imported Two. ", "a/b" };

    for (int i = 0; i < collection.getNumChildren(); ++i)
        collection.getChild (i).getChildWithName ("metadata").setProperty ("name", names[i % 3], nullptr);

    collection.appendChild (juce::ValueTree ("patch", { { "name", "bare" } }), nullptr);
    return collection;
}
} // namespace

void setUp()
{
    world::setUp();
    auto& library = world::processor().getPatchManager().getLibrary();
    library.saveLibrary();
    library.getLibraryFile().loadFileAsData (baselineLibrary);
}

std::vector<juce::MemoryBlock> seeds()
{
    std::vector<juce::MemoryBlock> result;
    world::addTreeSeeds (result, seedCollection ("Fuzzed", KvJuce_UPB_CollectionFile::instrumentName));
    world::addTreeSeeds (result, seedCollection ("Other", "Another Instrument"));

    // A collection the library already has.
    const auto& entries = world::processor().getPatchManager().getLibrary().getLibraryTree();

    if (entries.getNumChildren() > 0)
        world::addTreeSeeds (result, seedCollection (entries.getChild (0)["collection"], KvJuce_UPB_CollectionFile::instrumentName));

    return result;
}

void fuzzOne (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;

    const auto bytes = world::treeFileFromInput (data, size);
    const auto collection = KvJuce_UPB_CollectionFile::readFromData (bytes.getData(), bytes.getSize());

    if (collection.isValid() && ! collection.hasType (KvJuce_UPB_CollectionFile::collectionType))
        fail ("a tree of another kind read as a collection");

    // A plain stream (compressed here) goes to the strict reader too: the file
    // holds a collection exactly when the stream is one tree of that kind.
    if ((data[0] & 1) != 0)
    {
        const auto tree = KvJuce_UPB_CollectionFile::parseTree (data + 1, size - 1);
        checkWellFormed (tree, std::all_of (data + 1, data + size, [] (std::uint8_t b) { return b < 0x80; }));

        if (collection.isValid() != tree.hasType (KvJuce_UPB_CollectionFile::collectionType)
            || (collection.isValid() && streamOf (collection) != streamOf (tree)))
            fail ("the file and its stream read differently");
    }

    auto& patches = world::processor().getPatchManager();
    auto& library = patches.getLibrary();
    const auto userFolder = world::userPatchesFolder();
    const auto before = world::snapshot (world::sandbox());

    int imported = 0, invalid = 0, duplicates = 0;
    const auto flag = library.importCollectionData (bytes.getData(), bytes.getSize(), imported, invalid, duplicates);

    if ((flag == KvJuce_UPB_MDL_Manager::notACollection) != ! collection.isValid())
        fail ("a collection was refused as none, or none was taken for one");

    if (imported + invalid + duplicates > collection.getNumChildren())
        fail ("more patches were counted than the collection holds");

    // Every new file: a patch of its own name, directly in the user folder.
    const auto after = world::snapshot (world::sandbox());
    juce::Array<juce::File> written;

    for (const auto& [path, stamp] : after)
    {
        const auto old = before.find (path);

        if (old != before.end() && old->second == stamp)
            continue;

        const juce::File file (path);

        if (file.isDirectory() && file == userFolder)
            continue;

        if (old != before.end() || file.getParentDirectory() != userFolder || ! file.hasFileExtension (".xml"))
            fail ("the import wrote or changed something other than a new patch in the user folder");

        juce::String error;
        const auto patch = KvJuce_UniversalPatchManager::readPatchFile (file, error);

        if (! patch.isValid() || KvJuce_UPB_MDL_Manager::isInvalidPatch (patch, file))
            fail ("the import wrote a patch that does not read back as one");

        if (patch.getChildWithName ("metadata")["name"].toString() != file.getFileNameWithoutExtension())
            fail ("an imported patch is not named after its file");

        written.add (file);
    }

    if (written.size() != imported || (flag != KvJuce_UPB_MDL_Manager::noError && imported != 0))
        fail ("the files written do not match the count of imported patches");

    // The refresh after an import: the library file it leaves is whole.
    if (imported > 0)
    {
        patches.rebuildLibrary (nullptr);
        world::pump();

        const auto saved = corvane::loadCompressedValueTree (library.getLibraryFile());

        if (! saved.hasType ("MD_LIB") || streamOf (saved) != streamOf (library.copyForSaving()))
            fail ("the library file does not hold the library after the refresh");

        for (auto& f : written)
            f.deleteFile();

        library.getLibraryFile().replaceWithData (baselineLibrary.getData(), baselineLibrary.getSize());
        library.loadLibrary();
    }
}
} // namespace lyrnfuzz
