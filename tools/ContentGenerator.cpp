#include "tools/ContentGenerator.h"

#include "core/CompressedValueTree.h"
#include "core/DataFolders.h"
#include "tools/ArtPainter.h"
#include "tools/CPTWriter.h"

#include <atomic>
#include <thread>

namespace content
{
std::vector<ContentGenerator::ArchiveSpec> ContentGenerator::standardArchives()
{
    using T = SampleSynth::Timbre;
    using F = SampleSynth::Format;

    ArchiveSpec library;
    library.fileStem = "Library";
    library.catalogueName = "Library";
    library.enciphered = false;
    library.banks = {
        { "Library/Strata/Bass", "StrataBass", T::bass, F::aiff, false, "Strata Bass", "Factory", "Bass", "Warm; Dark" },
        { "Library/Strata/Strings", "StrataStrings", T::strings, F::aiff, false, "Strata Strings", "Factory", "Strings", "Warm; Bright" },
        { "Library/Vellum/Choir", "VellumChoir", T::choir, F::wav, true, "Vellum Choir", "Factory", "Choir", "Airy; Wide" },
    };

    ArchiveSpec dusk;
    dusk.fileStem = "Dusk_Tapes";
    dusk.catalogueName = "Dusk_Tapes";
    dusk.enciphered = true;
    dusk.seed = 0x5EED1234u;
    dusk.banks = {
        { "Dusk/Tape Strings", "DuskStrings", T::strings, F::wav, false, "Dusk Tape Strings", "Dusk Tapes", "Strings", "Worn; Warm" },
        { "Dusk/Tape Organ", "DuskOrgan", T::organ, F::aiff, false, "Dusk Tape Organ", "Dusk Tapes", "Organ", "Worn" },
    };

    return { library, dusk };
}

juce::String ContentGenerator::sampleName (const BankSpec& bank, int index, int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::String (index + 1).paddedLeft ('0', 2) + "_" + bank.samplePrefix + "_" + names[((note % 12) + 12) % 12]
           + (bank.format == SampleSynth::Format::aiff ? ".aif" : ".wav");
}

bool ContentGenerator::writeBankArchive (const ArchiveSpec& archive, const juce::File& file, const Options& options)
{
    CPTWriter writer;
    writer.setInfo ("Lyrn IV sample banks: " + archive.fileStem);

    for (auto& bank : archive.banks)
    {
        SampleSynth::Settings settings;
        settings.timbre = bank.timbre;
        settings.format = bank.format;
        settings.stereo = bank.stereo;
        settings.sampleRate = options.sampleRate;
        settings.loopSeconds = options.loopSeconds;
        settings.seed = (juce::uint32) bank.folder.hashCode();

        // Notes are independent: render them on all cores, add them in order.
        std::vector<juce::MemoryBlock> files ((size_t) options.numNotes);
        std::atomic<int> next { 0 };
        std::vector<std::thread> workers;
        const auto numWorkers = juce::jlimit (1, 16, (int) std::thread::hardware_concurrency());

        for (int w = 0; w < numWorkers; ++w)
            workers.emplace_back ([&]
            {
                for (int i = next++; i < options.numNotes; i = next++)
                    files[(size_t) i] = SampleSynth::renderNote (settings, options.firstNote + i);
            });

        for (auto& t : workers)
            t.join();

        writer.addDirectory (bank.folder);

        for (int i = 0; i < options.numNotes; ++i)
        {
            if (files[(size_t) i].isEmpty())
                return false;

            writer.addFile (bank.folder + "/" + sampleName (bank, i, options.firstNote + i), std::move (files[(size_t) i]));
        }
    }

    return writer.write (file, archive.enciphered, archive.seed);
}

juce::ValueTree ContentGenerator::makeCatalogue (const std::vector<ArchiveSpec>& archives)
{
    juce::ValueTree catalogue ("BankCatalogue");

    for (auto& archive : archives)
    {
        juce::ValueTree node ("archive");
        node.setProperty ("name", archive.catalogueName, nullptr);

        for (auto& bank : archive.banks)
        {
            juce::ValueTree entry ("bank");
            entry.setProperty ("folder", bank.folder, nullptr);
            entry.setProperty ("display-name", bank.displayName, nullptr);
            entry.setProperty ("collection", bank.collection, nullptr);
            entry.setProperty ("category", bank.category, nullptr);
            entry.setProperty ("timbres", bank.timbres, nullptr);
            node.appendChild (entry, nullptr);
        }

        catalogue.appendChild (node, nullptr);
    }

    return catalogue;
}

bool ContentGenerator::writeResourceContainer (const juce::File& file, bool enciphered, juce::uint32 seed)
{
    CPTWriter writer;
    writer.setInfo ("Lyrn IV resources");

    for (auto& asset : ArtPainter::paintAll())
        writer.addFile (asset.name, ArtPainter::encodePng (asset.image));

    return writer.write (file, enciphered, seed);
}

bool ContentGenerator::generateAll (const juce::File& dataRoot, const Options& options, juce::StringArray& written)
{
    corvane::setDataRoot (dataRoot);

    const auto archives = standardArchives();
    const juce::File libraryFolder (corvane::getLegacyLibraryFolder());

    for (auto& archive : archives)
    {
        const auto file = libraryFolder.getChildFile (archive.fileStem + ".cpt2");

        if (! writeBankArchive (archive, file, options))
            return false;

        written.add (file.getFullPathName());
    }

    const auto catalogueFile = corvane::getBankCatalogueFile();
    if (! corvane::saveCompressedValueTree (makeCatalogue (archives), catalogueFile))
        return false;
    written.add (catalogueFile.getFullPathName());

    const juce::File container (corvane::getGuiAssetContainerFile());
    if (! writeResourceContainer (container, true, 0xA55E7u))
        return false;
    written.add (container.getFullPathName());

    return true;
}
} // namespace content
