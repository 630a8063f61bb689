// The archive reader: any bytes must open or fail with its exception, and
// every entry of an archive that opens must list, read and decode as a sample
// without fault.

#include "tests/fuzz/FuzzTarget.h"

#include "engine/Lyrn2Sound.h"
#include "library/kvlCPTFile.h"
#include "tools/CPTWriter.h"
#include "tools/ContentGenerator.h"

#include <unistd.h>

namespace lyrnfuzz
{
namespace
{
juce::File scratchFile()
{
    static const juce::File f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("lyrn-fuzz-" + juce::String ((int) getpid()) + ".cpt2");
    return f;
}

// Where extractToTempFile writes. Kept from the first call: JUCE's own record
// of the executable is gone by the time the exit handler runs.
juce::File extractFolder()
{
    static const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileNameWithoutExtension());
    return folder;
}

void removeScratchFiles()
{
    scratchFile().deleteFile();
    extractFolder().deleteRecursively();
}

void readAround (corvane::kvl::Input& in)
{
    char line[64];
    in.readLine (line, (int) sizeof (line));
    const int size = in.getSize();
    in.seek (size / 2, 0);
    char buffer[256];
    in.read (buffer, (int) sizeof (buffer));
    in.seek (-3, 1);
    in.readIntBigEndian();
    in.seek (size + 5, 2);
    in.read (buffer, 8);
    in.seek (1, 2);
    in.readByte();
    in.isExhausted();
}
} // namespace

void setUp()
{
    // Made before the exit handler is registered, so they outlive it.
    scratchFile();
    extractFolder();
    std::atexit (removeScratchFiles);
}

std::vector<juce::MemoryBlock> seeds()
{
    std::vector<juce::MemoryBlock> result;

    for (bool enciphered : { false, true })
    {
        content::CPTWriter w;
        w.addFile ("Bank/One/01_x_C.aif", juce::MemoryBlock (5000, true));
        w.addFile ("Bank/One/02_x_D.wav", juce::MemoryBlock (40, true));
        result.push_back (w.build (enciphered, 77));
    }

    // A real bank of two very short notes, enciphered as expansions are.
    content::ContentGenerator::ArchiveSpec archive;
    archive.fileStem = archive.catalogueName = "Tiny";
    archive.enciphered = true;
    archive.seed = 5;
    archive.banks.push_back ({ "Tiny/Bank", "Tiny" });
    content::ContentGenerator::Options tiny;
    tiny.loopSeconds = 0.001;
    tiny.numNotes = 2;

    if (content::ContentGenerator::writeBankArchive (archive, scratchFile(), tiny))
    {
        juce::MemoryBlock bytes;
        scratchFile().loadFileAsData (bytes);
        result.push_back (bytes);
    }

    return result;
}

void fuzzOne (const std::uint8_t* data, std::size_t size)
{
    const auto file = scratchFile();
    file.replaceWithData (data, size);

    try
    {
        corvane::kvl::CPTFile archive (file.getFullPathName());
        juce::StringArray info;
        archive.getInfo (info);

        int opened = 0;

        for (auto& e : archive.getEntries())
        {
            juce::StringArray children;
            archive.listDirectory (e.name, children);
            archive.isDirectory (e.name);
            const auto bytes = archive.loadEntry (e.name);

            // Streams, extraction and decoding for the first few entries only:
            // an index may list thousands.
            if (++opened > 8)
                continue;

            // As the bank loader hands an entry to a sound.
            Lyrn2Sound sound (0, 60);
            sound.loadSample (&bytes);

            if (auto in = archive.openEntry (e.name))
                readAround (*in);

            const auto extracted = archive.extractToTempFile (e.name);

            if (extracted != juce::File())
            {
                if (! extracted.isAChildOf (extractFolder()))
                    fail ("an entry was extracted outside the temporary folder");

                extracted.deleteFile();
            }
        }
    }
    catch (const corvane::kvl::Exception&)
    {
    }
}
} // namespace lyrnfuzz
