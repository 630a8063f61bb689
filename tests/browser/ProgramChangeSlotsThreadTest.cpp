// Program changes arrive on the audio thread while the message thread edits
// the slots: the audio thread only records the number, the message thread
// resolves it, so the slots are never read off the message thread. Built into
// the threaded tests, so the ThreadSanitizer stage runs it.

#include "browser/KvJuce_UPB_ProgramChangeSlots.h"
#include "browser/KvJuce_UPB_SavePanelState.h"
#include "core/Lyrn2AudioProcessor.h"
#include "tests/TestFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using Slots = KvJuce_UPB_ProgramChangeSlots;

/** Every patch the manager loads, by name. */
struct LoadedNames : KvJuce_UniversalPatchManager::Listener
{
    explicit LoadedNames (KvJuce_UniversalPatchManager& m) : manager (m) { manager.addListener (this); }
    ~LoadedNames() override { manager.removeListener (this); }
    void patchLoaded() override { names.add (manager.getCurrentPatchName()); }

    KvJuce_UniversalPatchManager& manager;
    juce::StringArray names;
};
} // namespace

TEST (ProgramChangeSlots, ProgramChangesWhileTheMessageThreadMovesAndClearsSlots)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;
    Lyrn2AudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    auto& manager = processor.getPatchManager();

    const auto folder = root.folder.getChildFile ("patches");
    juce::Array<Slots::Assignment> patches;

    for (auto* name : { "Alpha", "Beta", "Gamma" })
    {
        auto input = KvJuce_UPB_SavePanelState::createDefault();
        input.setProperty ("name", name, nullptr);
        ASSERT_TRUE (manager.savePatch (input, folder.getFullPathName()));
        patches.add ({ name, folder.getChildFile (juce::String (name) + ".xml").getFullPathName() });
    }

    auto slots = manager.getUPBProps()->getChildWithName (Slots::treeType);
    ASSERT_EQ (slots.getNumChildren(), Slots::numSlots);
    LoadedNames loaded (manager);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer midi;
        midi.ensureSize (256);

        for (int n = 0; running; ++n)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::programChange (1, n % 8), 0);
            block.clear();
            processor.processBlock (block, midi);
            ++blocks;
            juce::Thread::sleep (1);
        }
    });

    for (int round = 0; round < 60; ++round)
    {
        Slots::assignRun (slots, round % 5, patches);
        Slots::move (slots, round % 8, (round + 3) % 8);
        Slots::clear (slots, (round + 1) % 8);

        if (round % 10 == 9)
            Slots::clearAll (slots);

        const auto target = blocks.load() + 2;
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return blocks.load() >= target; }, 60000));
    }

    // Every slot the audio thread addresses names a patch now, so loads
    // happen while it still renders, however few polls the rounds allowed.
    for (int i = 0; i < 8; ++i)
        Slots::assign (slots, i, patches[i % patches.size()]);

    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return loaded.names.size() >= 3; }, 60000));
    running = false;
    audio.join();
    lyrntest::pumpUntil ([&] { return manager.getProgramChangeReceiver().getPendingProgram() < 0; });

    for (const auto& name : loaded.names)
        EXPECT_TRUE (name == "Alpha" || name == "Beta" || name == "Gamma") << name;

    // After a move, program change 6 loads the patch moved into "Slot7".
    Slots::clearAll (slots);
    ASSERT_TRUE (Slots::assign (slots, 2, patches[2]));
    ASSERT_TRUE (Slots::assign (slots, 6, patches[0]));
    ASSERT_TRUE (Slots::move (slots, 2, 6));
    manager.selectPatchByName ("Beta");
    ASSERT_EQ (manager.getCurrentPatchName(), "Beta");

    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 6), 0);
    processor.processBlock (block, midi);
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return manager.getCurrentPatchName() == "Gamma"; }));
}
