// Loading one 49-sample bank of about 15 MB into a layer: from the selection
// on the message thread to the end of the hand-over on the pool thread.

#include "core/CompressedValueTree.h"
#include "core/DataFolders.h"
#include "core/Lyrn2AudioProcessor.h"
#include "engine/Lyrn2Sound.h"
#include "library/Lyrn2_BankManager.h"
#include "tools/ContentGenerator.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr double targetBankBytes = 15.0 * 1024 * 1024;

/** Two banks of identical size (selecting them in turn makes every
    selection a load), written plain into a temporary data root. */
struct BankContent
{
    BankContent()
    {
        corvane::setDataRoot (root);

        using Synth = content::SampleSynth;
        content::ContentGenerator::ArchiveSpec archive;
        archive.fileStem = "Bench";
        archive.catalogueName = "Bench";
        archive.banks = {
            { "Bench/One", "One", Synth::Timbre::strings, Synth::Format::aiff, true, "One", "Bench", "Strings", "" },
            { "Bench/Two", "Two", Synth::Timbre::choir, Synth::Format::aiff, true, "Two", "Bench", "Choir", "" },
        };

        // Stereo 16-bit: pick the loop so that 49 files make about 15 MB.
        options.loopSeconds = targetBankBytes / (49.0 * 4.0 * options.sampleRate);
        const juce::File libraryFolder (corvane::getLegacyLibraryFolder());
        content::ContentGenerator::writeBankArchive (archive, libraryFolder.getChildFile ("Bench.cpt2"), options);

        // The same banks enciphered, as expansions come.
        auto enciphered = archive;
        enciphered.fileStem = enciphered.catalogueName = "BenchX";
        enciphered.enciphered = true;
        enciphered.seed = 0x5EEDu;
        for (auto& bank : enciphered.banks)
            bank.folder = "BenchX/" + bank.folder.fromLastOccurrenceOf ("/", false, false);
        content::ContentGenerator::writeBankArchive (enciphered, libraryFolder.getChildFile ("BenchX.cpt2"), options);

        corvane::saveCompressedValueTree (content::ContentGenerator::makeCatalogue ({ archive, enciphered }), corvane::getBankCatalogueFile());
    }

    ~BankContent() { root.deleteRecursively(); }

    juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lyrn-bench-banks", {}, false) };
    content::ContentGenerator::Options options;
};

BankContent& bankContent()
{
    static BankContent c;
    return c;
}

juce::StringArray folders()
{
    juce::StringArray list;
    for (auto& f : corvane::getDefaultDirectoryList())
        list.add (f.getFullPathName());
    return list;
}

/** Takes layer A's samples as a synthesiser would, without decoding them. */
struct Taker : Lyrn2_BankManager::Listener
{
    void layerBankLoaded (Lyrn2_BankManager* manager, int layer) override
    {
        auto& samples = manager->getLayerSamples (layer);
        bytes = 0;
        for (auto* block : samples)
            bytes += block != nullptr ? block->getSize() : 0;
        Lyrn2_BankManager::deleteSampleBlocks (samples);
        done.signal();
    }

    size_t bytes = 0;
    juce::WaitableEvent done;
};

void BankReadIntoLayer (benchmark::State& state)
{
    bankContent();
    juce::ScopedJuceInitialiser_GUI juce;
    juce::UndoManager undo;
    Lyrn2_BankManager manager (folders(), undo);
    Taker taker;
    manager.addListener (&taker);
    const juce::String cpt = state.range (0) != 0 ? "BenchX" : "Bench";
    const juce::String paths[] = { cpt + "/One", cpt + "/Two" };
    int next = 0;

    for (auto _ : state)
    {
        manager.selectBank (cpt, paths[next++ % 2], 0);
        taker.done.wait();
    }

    state.counters["bank_MB"] = (double) taker.bytes / (1024.0 * 1024.0);
    manager.removeListener (&taker);
}
} // namespace

// The whole hand-over: read on the pool thread and decoded into layer A's 49
// sounds by the synthesiser.
void BankLoadIntoSynthesiser (benchmark::State& state)
{
    bankContent();
    juce::ScopedJuceInitialiser_GUI juce;
    Lyrn2AudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto& manager = processor.getBankManager();
    auto& layerA = processor.getLayerSynthesiser (0);
    auto& layerB = processor.getLayerSynthesiser (1);

    // Registered first, so told last: after both layers have taken their samples.
    struct Done : Lyrn2_BankManager::Listener
    {
        void layerBankLoaded (Lyrn2_BankManager*, int) override { event.signal(); }
        juce::WaitableEvent event;
    } done;
    manager.removeListener (&layerA);
    manager.removeListener (&layerB);
    manager.addListener (&done);
    manager.addListener (&layerA);
    manager.addListener (&layerB);

    const juce::String cpt = state.range (0) != 0 ? "BenchX" : "Bench";
    const juce::String paths[] = { cpt + "/One", cpt + "/Two" };
    int next = 0;

    for (auto _ : state)
    {
        manager.selectBank (cpt, paths[next++ % 2], 0);
        done.event.wait();
    }

    state.counters["frames_per_sound"] = layerA.getLayerSounds()[0]->getSampleInfo().length;
    manager.removeListener (&done);
}

// Argument: 0 plain archive, 1 enciphered.
BENCHMARK (BankLoadIntoSynthesiser)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BankReadIntoLayer)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();
