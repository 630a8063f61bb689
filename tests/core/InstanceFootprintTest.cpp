#include "TestFolders.h"
#include "core/ForkSafeHeap.h"
#include "core/Lyrn2AudioProcessor.h"
#include "engine/Lyrn2Sound.h"
#include "tools/SampleSynth.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealtimeHost.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using lyrntest::residentBytes;

/** The process's threads of this name (Linux; 0 elsewhere). */
int numThreadsNamed (const juce::String& name)
{
    int count = 0;

   #if JUCE_LINUX
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        count += task.getChildFile ("comm").loadFileAsString().trim() == name ? 1 : 0;
   #else
    juce::ignoreUnused (name);
   #endif

    return count;
}
} // namespace

// One instance with a generated bank (49 stereo notes, as the content generator makes them)
// handed to each layer grows the process by less than 64 MiB beyond the decoded samples.
TEST (Instance, StaysSmallWithAGeneratedBankPerLayer)
{
    if (lyrntest::underSanitizers)
        GTEST_SKIP() << "a sanitizer's shadow memory and quarantine count as resident";

    lyrntest::TempDataRoot dataRoot;
    content::SampleSynth::Settings settings;
    settings.stereo = true;
    std::vector<juce::MemoryBlock> files;

    for (int note = 48; note <= 96; ++note)
        files.push_back (content::SampleSynth::renderNote (settings, note));

    const auto before = residentBytes();
    auto processor = std::make_unique<Lyrn2AudioProcessor>();
    processor->prepareToPlay (48000.0, 512);
    const auto instance = residentBytes() - before;
    double decoded = 0.0;

    for (int layer = 0; layer < 2; ++layer)
    {
        juce::OwnedArray<juce::MemoryBlock> blocks;

        for (auto& f : files)
            blocks.add (new juce::MemoryBlock (f));

        auto& synth = processor->getLayerSynthesiser (layer);
        synth.loadLayerSamples (blocks);

        for (auto* sound : synth.getLayerSounds())
        {
            const auto info = sound->getSampleInfo();
            decoded += (double) info.numChannels * info.length * sizeof (float);
        }
    }

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    const auto grown = residentBytes() - before;
    EXPECT_GT (decoded, 30.0e6);
    EXPECT_LT (grown - decoded, 64.0 * 1024.0 * 1024.0) << "decoded " << decoded / 1048576.0 << " MiB";

    RecordProperty ("InstanceResidentKiB", (int) (instance / 1024.0));
    RecordProperty ("DecodedSamplesKiB", (int) (decoded / 1024.0));
    RecordProperty ("WithBanksResidentKiB", (int) (grown / 1024.0));
}

// Instances built, prepared, played and destroyed one after another, a hundred
// times, as a host scanning or reloading does: the fork-safe heap gives back
// every slab they took, and the process's mapped memory ends where it started
// (after a first two instances, which leave what stays for the process:
// JUCE's singletons and timer thread, the C library's cached thread stacks
// and arenas).
TEST (Instance, AHundredComeAndGoAndLeaveTheMappedMemoryWhereItStarted)
{
    lyrntest::TempDataRoot dataRoot;
    std::size_t heapInUse = 0;

    auto comeAndGo = [&heapInUse]
    {
        auto processor = std::make_unique<Lyrn2AudioProcessor>();
        processor->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        processor->processBlock (buffer, midi);
        heapInUse = corvane::ForkSafeHeap::getMappedBytes();
        processor.reset();

        // What the instance posted to the message thread, delivered as a host's
        // loop would; and its loader thread gone (JUCE's threads end detached),
        // so that two never overlap and make the C library keep two stacks and
        // two arenas.
        lyrntest::pumpMessages();
        EXPECT_TRUE (lyrntest::pumpUntil ([] { return numThreadsNamed ("Pool") == 0; }));
    };

    comeAndGo();
    comeAndGo();
    lyrntest::trimHeap();
    const auto heapBefore = corvane::ForkSafeHeap::getMappedBytes();
    const auto mappedBefore = lyrntest::mappedBytes();

    for (int i = 0; i < 100; ++i)
        comeAndGo();

    lyrntest::trimHeap();
    const auto grown = lyrntest::mappedBytes() - mappedBefore;
    std::printf ("[ figures  ] an instance holds %zu KiB of the fork-safe heap; after 100 instances it holds %zu bytes"
                 " (%zu before), the process %+.0f KiB mapped\n",
                 heapInUse / 1024, corvane::ForkSafeHeap::getMappedBytes(), heapBefore, grown / 1024.0);

    EXPECT_EQ (corvane::ForkSafeHeap::getMappedBytes(), heapBefore);

    // Under the sanitizers their own books grow; on Windows the C++ heap
    // serves, and keeps what it committed for reuse.
   #if JUCE_LINUX
    if (! lyrntest::underSanitizers)
    {
        // Within half a slab: what the fork-safe heap kept would be whole slabs
        // of 1 MiB; the C++ heap's top moves by some pages with how it is cut up.
        EXPECT_LE (grown, 512.0 * 1024.0);
    }
   #endif
}
