/*
 * Generates the instrument's shipped content under a data root: sample-bank archives, a bank
 * catalogue, an optional enciphered art container and factory patch files. generateAll produces
 * them in that order and stops at the first failure, returning false while written holds the paths
 * saved so far. Sample rendering and picture encoding run in parallel through forEachOnAllCores;
 * each job fills its own slot of a vector, and the slots are then added to a CPTWriter in order.
 * Parameter IDs, ranges, defaults and value texts come from a throwaway instrument that
 * withScratchInstrument builds under a temporary data root.
 */
#include "tools/ContentGenerator.h"

#include "core/CompressedValueTree.h"
#include "core/DataFolders.h"
#include "core/Lyrn2AudioProcessor.h"
#include "core/StripImageFormat.h"
#include "tools/ArtPainter.h"
#include "tools/CPTWriter.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

namespace content
{
namespace
{
// Runs job (i) for every i below count, spread over all cores.
void forEachOnAllCores (int count, const std::function<void (int)>& job)
{
    // Workers keep taking the next index from this shared counter until it passes count, so each i
    // runs exactly once but in no fixed order across threads. A job must therefore touch only the
    // state of its own i.
    std::atomic<int> next { 0 };
    std::vector<std::thread> workers;
    // hardware_concurrency returns 0 when unknown, which jlimit turns into a single worker; the
    // cap is 16.
    const auto numWorkers = juce::jlimit (1, 16, (int) std::thread::hardware_concurrency());

    for (int w = 0; w < numWorkers; ++w)
        workers.emplace_back ([&]
        {
            for (int i = next++; i < count; i = next++)
                job (i);
        });

    // Returns only after every job has finished, so callers can read all slots at once.
    for (auto& t : workers)
        t.join();
}

// The instrument's own parameter tree gives every ID, range, default and
// value text. It is built under a scratch data root: an instrument writes its
// settings and patch library where it runs, and a library scanned before the
// patches exist would be empty and then kept.
void withScratchInstrument (const std::function<void (Lyrn2AudioProcessor&)>& use)
{
    // The previous root is put back afterwards, and the scratch folder is deleted along with
    // everything written into it.
    const auto dataRoot = corvane::getDataRoot();
    const auto scratch = juce::File::createTempFile ("lyrn-generate");
    scratch.createDirectory();
    corvane::setDataRoot (scratch);

    {
        // The inner scope destroys the instrument before the root is switched back, so nothing it
        // does while alive or as it ends reaches the real root.
        Lyrn2AudioProcessor instrument;
        use (instrument);
    }

    corvane::setDataRoot (dataRoot);
    scratch.deleteRecursively();
}
} // namespace

// There are two archives: the plain Library with three banks and the enciphered Dusk_Tapes with
// two. Each bank row gives folder, sample prefix, timbre, file format and stereo, then the
// catalogue's display name, collection, category and timbre tags.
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

// Example: index 0 and note 37 in an AIFF bank with prefix StrataBass give "01_StrataBass_C#.aif".
// The double modulo keeps negative notes in 0..11, so note -1 names "B". paddedLeft only pads, so
// index 99 gives "100".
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
        // Seeding from the folder's hash makes a bank render identically on every run while
        // different banks differ.
        settings.seed = (juce::uint32) bank.folder.hashCode();

        // Notes are independent: render them on all cores, add them in order.
        std::vector<juce::MemoryBlock> files ((size_t) options.numNotes);
        forEachOnAllCores (options.numNotes, [&] (int i)
        {
            files[(size_t) i] = SampleSynth::renderNote (settings, options.firstNote + i);
        });

        // Adding the folder before its files gives it an id ahead of every sample in the bank.
        writer.addDirectory (bank.folder);

        for (int i = 0; i < options.numNotes; ++i)
        {
            // One empty render abandons the whole archive before anything reaches disk.
            if (files[(size_t) i].isEmpty())
                return false;

            writer.addFile (bank.folder + "/" + sampleName (bank, i, options.firstNote + i), std::move (files[(size_t) i]));
        }
    }

    return writer.write (file, archive.enciphered, archive.seed);
}

// Builds one archive node per spec, each holding one bank node per bank in spec order; generateAll
// saves the tree.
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

ArtPainter::LabelSource ContentGenerator::makeLabelSource (juce::AudioProcessorValueTreeState& parameters)
{
    // The texts are taken now, so the source outlives the instrument.
    std::map<juce::String, juce::StringArray> texts;

    for (auto& entry : ArtManifest::getEntries())
    {
        // Entries whose label parameter the tree lacks are skipped, as is a parameter already
        // collected for an earlier entry.
        auto* parameter = parameters.getParameter (entry.labelParameter);

        if (parameter == nullptr || texts.count (entry.labelParameter) > 0)
            continue;

        const auto range = parameter->getNormalisableRange();
        auto& values = texts[entry.labelParameter];

        // Collects one text per whole step from the range's start. A range of 0 to 3 gives four
        // texts at k = 0..3; a fractional end stops at the last whole step below it.
        for (int k = 0; range.start + (float) k <= range.end; ++k)
            values.add (parameter->getText (range.convertTo0to1 (range.start + (float) k), 64));
    }

    // The map is captured by value. An unknown id gives an empty string, and so does a k outside
    // the collected texts, because StringArray's operator[] returns empty there.
    return [texts] (const juce::String& id, int k)
    {
        const auto found = texts.find (id);
        return found != texts.end() ? found->second[k] : juce::String();
    };
}

juce::MemoryBlock ContentGenerator::encodeForContainer (const ArtManifest::Entry& entry, const juce::Image& image)
{
    // A strip stores each frame as its difference from the frame above, a
    // single picture each row as its difference from the row above. Deflate's
    // fastest level: its streams inflate about three times faster than level
    // 6's here, for a container a few hundred kilobytes larger.
    const auto delta = entry.frames > 1 ? entry.height : 1;
    // Example: a 10-frame strip of 64-row frames is 640 rows tall, so each frame is diffed against
    // the rows 64 above. A picture no taller than its delta passes 0 instead.
    return corvane::StripImageFormat::encode (image, image.getHeight() > delta ? delta : 0, 1);
}

bool ContentGenerator::writeResourceContainer (const juce::File& file, bool enciphered, juce::uint32 seed)
{
    ArtPainter::LabelSource labels;
    // Label texts are read from a scratch instrument before any painting starts.
    withScratchInstrument ([&] (Lyrn2AudioProcessor& instrument) { labels = makeLabelSource (instrument.getValueTreeState()); });

    // Painting stays on this thread (JUCE loads a typeface's glyphs unguarded
    // on first use); encoding runs on all cores.
    juce::String error;
    const auto assets = ArtPainter (labels).paintAll (ArtManifest::Place::container, error);

    // A failed picture check stops here, before any encoding, and no container is written.
    if (error.isNotEmpty())
    {
        std::fprintf (stderr, "art: %s\n", error.toRawUTF8());
        return false;
    }

    std::vector<juce::MemoryBlock> encoded (assets.size());
    forEachOnAllCores ((int) assets.size(), [&] (int i)
    {
        // Each job looks up its asset's manifest row to choose the delta, and stores the result at
        // the same index, so paint order is kept.
        encoded[(size_t) i] = encodeForContainer (*ArtManifest::find (assets[(size_t) i].name), assets[(size_t) i].image);
    });

    CPTWriter writer;
    writer.setInfo ("Lyrn IV resources");

    // Files enter the container in paint order, which paintAll gives as manifest order.
    for (size_t i = 0; i < assets.size(); ++i)
        writer.addFile (assets[i].name, std::move (encoded[i]));

    return writer.write (file, enciphered, seed);
}

// Each spec lists name, author, collection, category, type tags, timbre tags and notes. Then come
// layer A's archive and bank folder, layer B's archive and folder (empty for a single layer), and
// the expansion archive, which only the Dusk patches set. Last are parameter values by ID; any
// parameter not listed stays at its default.
std::vector<ContentGenerator::PatchSpec> ContentGenerator::factoryPatches()
{
    const juce::String lib ("Library"), dusk ("Dusk_Tapes");
    const juce::String bass ("Library/Strata/Bass"), strings ("Library/Strata/Strings"), choir ("Library/Vellum/Choir");
    const juce::String tapeStrings ("Dusk/Tape Strings"), tapeOrgan ("Dusk/Tape Organ");

    // Values in each parameter's own units. Envelope times t seconds are
    // t = v^7 x 24.1; an LFO of depth d moves the pitch by d^2 x 100 cents.
    std::vector<PatchSpec> patches;

    patches.push_back ({ "Init", "Corvane", "Factory", "Init", "", "", "A plain start: one string layer that answers velocity, every other control at its default.",
                         lib, strings, "", "", "",
                         { { "LayerAVelocityToVolume", 0.8f } } });

    patches.push_back ({ "Z Evizev Ivevid", "Corvane", "Factory", "Pad", "Evolving,Sweep,", "Warm,Wide,",
                         "Strings over a slow choir, swept by the phaser and spread by the ensemble.",
                         lib, strings, lib, choir, "",
                         { { "MasterGain", 0.95f }, { "LayerALevel", 1.0f }, { "LayerBLevel", 0.65f },
                           { "LayerAVelocityToVolume", 0.8f }, { "LayerBVelocityToVolume", 0.7f },
                           { "LayerAAmpEnvelopeAttack", 0.545f }, { "LayerBAmpEnvelopeAttack", 0.65f },   // 0.35 s, 1.2 s
                           { "LayerAAmpEnvelopeRelease", 0.685f }, { "LayerBAmpEnvelopeRelease", 0.72f }, // 1.7 s, 2.4 s
                           { "LayerAFilterCutoff", 2000.0f }, { "LayerAVelocityToVCF", 0.08f },
                           { "PhaserState", 1.0f }, { "PhaserMix", 0.4f }, { "PhaserRate", 0.2f },
                           { "EnsembleState", 1.0f }, { "EnsembleMix", 0.5f },
                           { "ReverbState", 1.0f }, { "ReverbMix", 0.35f }, { "ReverbSize", 0.6f }, { "ReverbDecay", 0.4f } } });

    // The bass bank sounds an octave below its keys: the two layers play in octaves.
    patches.push_back ({ "Strata Low Ensemble", "Corvane", "Factory", "Bass", "Sustained,", "Dark,Warm,",
                         "Bass and strings in octaves for a low string section.",
                         lib, bass, lib, strings, "",
                         { { "MasterGain", 0.8f }, { "LayerALevel", 0.85f }, { "LayerBLevel", 0.5f },
                           { "LayerAVelocityToVolume", 0.75f }, { "LayerBVelocityToVolume", 0.75f },
                           { "LayerAFilterCutoff", 800.0f }, { "LayerAVelocityToVCF", 0.1f },
                           { "ChorusState", 1.0f }, { "ChorusMix", 0.3f } } });

    patches.push_back ({ "Strata Bright Section", "Corvane", "Voices", "Strings", "Sustained,Layered,", "Bright,",
                         "A bright, close string section.",
                         lib, strings, lib, strings, "",
                         { { "MasterGain", 0.9f }, { "LayerALevel", 0.8f }, { "LayerBLevel", 0.8f },
                           { "LayerADetune", 5.0f }, { "LayerBDetune", -5.0f },
                           { "LayerAVelocityToVolume", 0.85f }, { "LayerBVelocityToVolume", 0.85f },
                           { "LayerAFilterCutoff", 10000.0f }, { "LayerAPan", 0.3f }, { "LayerBPan", 0.7f },
                           { "ReverbState", 1.0f }, { "ReverbMix", 0.2f } } });

    patches.push_back ({ "Vellum Air Choir", "Corvane", "Voices", "Choir", "Evolving,", "Airy,Wide,",
                         "A breathy choir with a long tail and a slow-starting vibrato.",
                         lib, choir, "", "", "",
                         { { "MasterGain", 0.8f }, { "LayerALevel", 0.8f }, { "LayerAVelocityToVolume", 0.75f },
                           { "LayerAAmpEnvelopeAttack", 0.615f }, { "LayerAAmpEnvelopeRelease", 0.7426f }, // 0.8 s, 3 s
                           { "LayerALFORate", 5.0f }, { "LayerALFOAmount", 0.2f }, { "LayerALFOFadeIn", 1.5f }, // +-4 cents
                           { "ReverbState", 1.0f }, { "ReverbMix", 0.45f }, { "ReverbDecay", 0.7f } } });

    patches.push_back ({ "Choir Over Bass", "Corvane", "Layers", "Layered", "Layered,Sustained,", "Dark,Airy,",
                         "Choir on top of a soft bass layer.",
                         lib, choir, lib, bass, "",
                         { { "MasterGain", 0.7f }, { "LayerALevel", 0.7f }, { "LayerBLevel", 0.75f },
                           { "LayerAVelocityToVolume", 0.75f }, { "LayerBVelocityToVolume", 0.75f },
                           { "EnsembleState", 1.0f }, { "EnsembleType", 1.0f }, { "EnsembleMix", 0.35f } } });

    // Wow and flutter within a few cents: worn, not seasick.
    patches.push_back ({ "Dusk Worn Strings", "Corvane", "Dusk Tapes", "Strings", "Lo-Fi,Evolving,", "Worn,Warm,",
                         "Tape strings with wow and flutter.",
                         dusk, tapeStrings, "", "", dusk,
                         { { "MasterGain", 0.95f }, { "LayerALevel", 0.8f }, { "LayerAVelocityToVolume", 0.8f },
                           { "LayerAWowLevel", 0.12f }, { "LayerAWowSpeed", 0.2f }, { "LayerAFlutterLevel", 0.1f },
                           { "LayerAInstability", 4.0f }, { "ChorusState", 1.0f }, { "ChorusMix", 0.25f } } });

    // Layer A's level is left at its default; only layer B's is lowered.
    patches.push_back ({ "Dusk Organ Drift", "Corvane", "Dusk Tapes", "Organ", "Lo-Fi,Sweep,", "Worn,",
                         "A drifting tape organ under a slow phaser.",
                         dusk, tapeOrgan, dusk, tapeStrings, dusk,
                         { { "MasterGain", 0.85f }, { "LayerBLevel", 0.45f },
                           { "LayerAVelocityToVolume", 0.7f }, { "LayerBVelocityToVolume", 0.8f },
                           { "LayerAWowLevel", 0.15f }, { "PhaserState", 1.0f }, { "PhaserRate", 0.1f }, { "PhaserMix", 0.5f } } });

    return patches;
}

juce::ValueTree ContentGenerator::makePatch (const PatchSpec& spec, juce::AudioProcessorValueTreeState& parameters)
{
    // Every parameter returns to its default first, so values from an earlier spec on the same
    // instrument never carry over into this one.
    for (auto* p : parameters.processor.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());

    // Spec values are in each parameter's own units and are converted to its 0..1 range; an ID the
    // instrument lacks is skipped silently.
    for (auto& [id, value] : spec.parameters)
        if (auto* p = parameters.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));

    auto patch = KvJuce_UniversalPatchManager::createEmptyPatch();
    auto metadata = patch.getChildWithName ("metadata");
    metadata.setProperty ("name", spec.name, nullptr);
    metadata.setProperty ("author", spec.author, nullptr);
    metadata.setProperty ("collection", spec.collection, nullptr);
    metadata.setProperty ("notes", spec.notes, nullptr);
    metadata.setProperty ("category", spec.category, nullptr);
    metadata.setProperty ("types", spec.types, nullptr);
    metadata.setProperty ("timbres", spec.timbres, nullptr);

    // Only patches that name an expansion archive carry a cpt property in their metadata.
    if (spec.expansion.isNotEmpty())
        metadata.setProperty ("cpt", spec.expansion, nullptr);

    auto data = patch.getChildWithName ("parameter_data");

    // copyState flushes current parameter values into the copy, so these PARAM nodes hold the
    // values just set; other children of the state are left out.
    for (const auto& param : parameters.copyState())
        if (param.hasType ("PARAM"))
            data.appendChild (param.createCopy(), nullptr);

    auto layer = [] (const char* id, const juce::String& path, const juce::String& cpt)
    {
        juce::ValueTree entry ("Layer");
        entry.setProperty ("id", id, nullptr);
        entry.setProperty ("path", path, nullptr);
        entry.setProperty ("cpt", cpt, nullptr);
        return entry;
    };

    // Both layer nodes are always written; a spec without layer B gets empty path and cpt.
    data.appendChild (layer ("LayerAInstrument", spec.pathA, spec.cptA), nullptr);
    data.appendChild (layer ("LayerBInstrument", spec.pathB, spec.cptB), nullptr);
    return patch;
}

bool ContentGenerator::writeFactoryPatches (const juce::File& folder, juce::StringArray& written)
{
    juce::Array<juce::ValueTree> patches;
    // All patches are built while the one scratch instrument lives; the files are written
    // afterwards, under the real root.
    withScratchInstrument ([&] (Lyrn2AudioProcessor& instrument)
    {
        for (const auto& spec : factoryPatches())
            patches.add (makePatch (spec, instrument.getValueTreeState()));
    });

    for (int i = 0; i < patches.size(); ++i)
    {
        // factoryPatches() returns the same list in the same order each call, so index i still
        // names patch i; the file is named after the patch.
        const auto file = folder.getChildFile (factoryPatches()[(size_t) i].name + ".xml");

        // Stops at the first failed write; written already lists the patches saved before it.
        if (! KvJuce_UniversalPatchManager::writePatchFile (patches[i], file))
            return false;

        written.add (file.getFullPathName());
    }

    return true;
}

bool ContentGenerator::generateAll (const juce::File& dataRoot, const Options& options, juce::StringArray& written)
{
    // The root is set and left set; withScratchInstrument later saves and restores this same root.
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

    if (options.resources)
    {
        const juce::File container (corvane::getGuiAssetContainerFile());
        // The art container is always enciphered, with this fixed seed.
        if (! writeResourceContainer (container, true, 0xA55E7u))
            return false;
        written.add (container.getFullPathName());
    }

    // Patches come last and follow the same stop-on-failure rule.
    return writeFactoryPatches (juce::File (corvane::getFactoryPatchesFolder()), written);
}
} // namespace content
