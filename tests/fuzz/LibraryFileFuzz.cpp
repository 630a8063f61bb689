// The metadata library file: any bytes must load as a library (entries whose
// files have gone dropped) or leave it empty, and selecting and stepping
// through what loaded must load those patches or change nothing. Found in
// the file as another instance left it, any bytes must take this library's
// own changes in a save that leaves a library file that reads back.

#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/FuzzWorld.h"

#include "core/CompressedValueTree.h"
#include "core/DataFolders.h"

namespace lyrnfuzz
{
void setUp()
{
    world::setUp();
}

std::vector<juce::MemoryBlock> seeds()
{
    auto& library = world::processor().getPatchManager().getLibrary();
    library.saveLibrary();

    std::vector<juce::MemoryBlock> result;
    world::addTreeSeeds (result, corvane::loadCompressedValueTree (library.getLibraryFile()));
    return result;
}

void fuzzOne (const std::uint8_t* data, std::size_t size)
{
    auto& patches = world::processor().getPatchManager();
    auto& library = patches.getLibrary();
    const auto file = library.getLibraryFile();
    const auto bytes = world::treeFileFromInput (data, size);
    file.replaceWithData (bytes.getData(), bytes.getSize());

    library.loadLibrary();
    world::removeUnreadableCopies (file);

    const auto& entries = library.getLibraryTree();

    for (int i = 0; i < juce::jmin (3, entries.getNumChildren()); ++i)
    {
        library.selectPatch (entries.getChild (i)["name"].toString(), true);
        world::pump();
    }

    patches.stepPatch (1);
    patches.stepPatch (-1);
    world::pump();
    library.copyForSaving();

    // Our changes since our last write: a property, an entry added whole, an entry removed.
    library.saveLibrary();
    file.replaceWithData (bytes.getData(), bytes.getSize());

    if (entries.getNumChildren() > 0)
        library.setEntryProperty (entries.getChild (0), "notes", "merged");

    if (entries.getNumChildren() > 1)
        library.getLibraryTree().removeChild (1, nullptr);

    juce::ValueTree added ("Patch");
    added.setProperty ("name", "Fuzz Added", nullptr);
    added.setProperty ("path", file.getFullPathName(), nullptr);
    library.replaceEntry (added);
    library.saveLibrary();

    const auto merged = corvane::loadCompressedValueTree (file);

    if (! merged.hasType ("MD_LIB") || ! merged.getChildWithProperty ("name", "Fuzz Added").isValid())
        fail ("a library save left no library file with our entry in it");
}
} // namespace lyrnfuzz
