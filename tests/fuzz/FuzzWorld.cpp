/*
 * Builds the one world every fuzz target runs against: a per-process folder in the temp directory
 * holding a data root with tiny generated banks, a catalogue and factory patches, plus one
 * processor that lives until exit. setUp must run before processor() or the folder helpers are
 * used. The first byte of an input chooses between a finished file and a plain stream to compress;
 * treeFileFromInput reads that byte, and addTreeSeeds writes seeds in both forms.
 */
#include "tests/fuzz/FuzzWorld.h"

#include "core/CompressedValueTree.h"
#include "core/DataFolders.h"
#include "tests/support/MessagePump.h"
#include "tools/ContentGenerator.h"

#include <cstdlib>
#include <unistd.h>


namespace lyrnfuzz::world
{
namespace
{
juce::File sandboxFolder, root;
juce::ScopedJuceInitialiser_GUI* juceInit = nullptr;
Lyrn2AudioProcessor* instance = nullptr;

void tearDown()
{
    // The processor goes first and its posted messages are delivered while the JUCE initialiser
    // still exists.
    delete instance;
    instance = nullptr;
    pump();
    delete juceInit;
    juceInit = nullptr;
    sandboxFolder.deleteRecursively();
}

void writeContent()
{
    content::ContentGenerator::Options tiny;
    // A few milliseconds of loop and two notes keep each generated bank small.
    tiny.loopSeconds = 0.003;
    tiny.numNotes = 2;
    const auto archives = content::ContentGenerator::standardArchives();
    const juce::File library (corvane::getLegacyLibraryFolder());

    for (auto& a : archives)
        content::ContentGenerator::writeBankArchive (a, library.getChildFile (a.fileStem + ".cpt2"), tiny);

    corvane::saveCompressedValueTree (content::ContentGenerator::makeCatalogue (archives), corvane::getBankCatalogueFile());
    juce::StringArray written;
    content::ContentGenerator::writeFactoryPatches (factoryPatchesFolder(), written);
}
} // namespace

void setUp()
{
    // Only the first call builds anything; later calls keep the same processor and files.
    if (instance != nullptr)
        return;

    // The data root sits one level down, so that whatever a target writes
    // outside it still lands in a folder of our own, where it can be seen.
    sandboxFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("lyrn-fuzz-" + juce::String ((int) getpid()));
    sandboxFolder.deleteRecursively();
    root = sandboxFolder.getChildFile ("data");
    root.createDirectory();
    // Set before writeContent and the processor, so the folders they look up lie inside the
    // sandbox.
    corvane::setDataRoot (root);

    juceInit = new juce::ScopedJuceInitialiser_GUI();
    writeContent();
    instance = new Lyrn2AudioProcessor();
    pump();
    std::atexit (tearDown);
}

Lyrn2AudioProcessor& processor()
{
    return *instance;
}

void pump()
{
    lyrntest::pumpMessages();
}

juce::File sandbox() { return sandboxFolder; }

Snapshot snapshot (const juce::File& folder)
{
    Snapshot result;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& f = entry.getFile();
        // A folder gets size -1; a changed size or modification time marks an entry as rewritten.
        result[f.getFullPathName()] = { entry.isDirectory() ? -1 : entry.getFileSize(), entry.getModificationTime().toMilliseconds() };
    }

    return result;
}

juce::File factoryPatchesFolder() { return juce::File (corvane::getFactoryPatchesFolder()); }
juce::File userPatchesFolder()    { return juce::File (corvane::getUserPatchesFolder()); }

juce::MemoryBlock treeFileFromInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};

    // Even first byte: the rest is the file, so {0x02, 'a'} gives "a". Odd: the rest is
    // gzip-compressed below.
    if ((data[0] & 1) == 0)
        return juce::MemoryBlock (data + 1, size - 1);

    juce::MemoryOutputStream file;
    {
        // The inner scope ends the compressor before getMemoryBlock, so its last block is flushed
        // into file.
        juce::GZIPCompressorOutputStream zipped (file);
        zipped.write (data + 1, size - 1);
    }
    return file.getMemoryBlock();
}

void addTreeSeeds (std::vector<juce::MemoryBlock>& seeds, const juce::ValueTree& tree)
{
    juce::MemoryOutputStream plain, file;
    // Mode byte 1 makes treeFileFromInput compress this stream; mode byte 0 below passes the
    // zipped bytes through as written.
    plain.writeByte (1);
    tree.writeToStream (plain);
    file.writeByte (0);
    {
        juce::GZIPCompressorOutputStream zipped (file);
        tree.writeToStream (zipped);
    }
    seeds.push_back (plain.getMemoryBlock());
    seeds.push_back (file.getMemoryBlock());
}

void removeUnreadableCopies (const juce::File& file)
{
    // Only files directly in the folder holding file, with ".unreadable" in their names.
    for (auto& f : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.unreadable*"))
        f.deleteFile();
}
} // namespace lyrnfuzz::world
