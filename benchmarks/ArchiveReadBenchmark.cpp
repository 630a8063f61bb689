// Archive reading against a plain read of the same bytes.

#include "core/DataFolders.h"
#include "library/kvlCPTFile.h"
#include "tools/CPTWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
// Size of the one archived entry, 8 * 1024 * 1024 = 8,388,608 bytes. Every benchmark below reports
// its throughput as this many bytes per iteration.
constexpr int entryBytes = 8 * 1024 * 1024;

struct Archives
{
    // Writes the same seeded random entry into two archives, one plain and one enciphered, so the
    // readers below compare identical content. The fixed seed gives the same bytes on every run.
    Archives()
    {
        folder.createDirectory();
        juce::MemoryBlock data ((size_t) entryBytes);
        juce::Random r (1);
        for (size_t i = 0; i < data.getSize(); ++i)
            data[i] = (char) r.nextInt (256);

        content::CPTWriter w;
        w.addFile ("Bank/sample.wav", data);
        w.write (plain, false, 0);
        w.write (enciphered, true, 0x1234u);
    }

    ~Archives() { folder.deleteRecursively(); }

    // Declared before plain and enciphered because their initialisers use it, and members are
    // initialised in declaration order.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lyrn-bench", {}, false) };
    juce::File plain { folder.getChildFile ("plain.cpt2") };
    juce::File enciphered { folder.getChildFile ("enciphered.cpt2") };
};

// Created on first call and destroyed at exit, so the archives are written once per process. Each
// benchmark calls this before its timed loop.
Archives& archives()
{
    static Archives a;
    return a;
}

// The same bytes read with buffered C input in 4096-byte pages, no deciphering.
void PlainFileRead (benchmark::State& state)
{
    // Opened only to look up the entry's offset and size. The timed loop reads the bytes itself.
    corvane::kvl::CPTFile archive (archives().plain.getFullPathName());
    const auto* e = archive.findEntry ("Bank/sample.wav");
    std::vector<char> page (4096);

    for (auto _ : state)
    {
        auto* f = std::fopen (archives().plain.getFullPathName().toRawUTF8(), "rb");
        fseeko (f, (off_t) e->offset, SEEK_SET);
        size_t total = 0;
        // Adds up whole pages read, so the loop ends once at least the entry's size has been
        // counted.
        while (total < (size_t) e->size)
            total += std::fread (page.data(), 1, page.size(), f);
        std::fclose (f);
        benchmark::DoNotOptimize (page.data());
    }

    state.SetBytesProcessed (state.iterations() * entryBytes);
}

void ReadEntry (benchmark::State& state, const juce::File& file)
{
    // Opened once outside the loop, so only loadEntry is timed.
    corvane::kvl::CPTFile archive (file.getFullPathName());

    for (auto _ : state)
    {
        auto block = archive.loadEntry ("Bank/sample.wav");
        benchmark::DoNotOptimize (block.getData());
    }

    state.SetBytesProcessed (state.iterations() * entryBytes);
}

void ReaderPlain (benchmark::State& state)      { ReadEntry (state, archives().plain); }
void ReaderEnciphered (benchmark::State& state) { ReadEntry (state, archives().enciphered); }
} // namespace

BENCHMARK (PlainFileRead)->Unit (benchmark::kMillisecond);
BENCHMARK (ReaderPlain)->Unit (benchmark::kMillisecond);
BENCHMARK (ReaderEnciphered)->Unit (benchmark::kMillisecond);

namespace
{
// The cipher alone, in memory.
void DecipherInMemory (benchmark::State& state)
{
    std::vector<char> data ((size_t) entryBytes, 1);
    const auto key = corvane::kvl::CPTCipher::buildKey (0x1234u);

    for (auto _ : state)
    {
        corvane::kvl::CPTCipher::decipher (data.data(), data.size(), key);
        benchmark::DoNotOptimize (data.data());
    }

    state.SetBytesProcessed (state.iterations() * entryBytes);
}
} // namespace

BENCHMARK (DecipherInMemory)->Unit (benchmark::kMillisecond);
