// The instrument while other threads work on it: the host restoring state and
// patches loading on other threads, samples arriving from the loader, all while
// the audio thread renders. Built alone under ThreadSanitizer (see README).

#include "tests/support/MessagePump.h"
#include "validation/InstrumentRig.h"
#include "validation/ValidationSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace lyrn::validation;

namespace
{
/** Renders 256-sample blocks with notes coming and going on its own thread
    until stopped; keeps count of blocks and of bad samples. */
struct AudioThread
{
    explicit AudioThread (Lyrn2AudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);

        for (int n = 0; running; ++n)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n % 40, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (n + 30) % 40), 128);
            block.clear();
            processor.processBlock (block, midi);
            SampleCheck check;
            check.add (block);
            badSamples += check.nonFinite + check.denormal;
            ++blocks;
        }
    }

    Lyrn2AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, badSamples { 0 };
    std::thread thread;
};

/** Waits until the audio thread has rendered count more blocks, looking every
    millisecond rather than spinning on a core the audio thread may need;
    false if it has not within a (generous) two minutes. */
bool waitForBlocks (const AudioThread& audio, int count)
{
    const auto target = audio.blocks.load() + count;
    const auto start = juce::Time::getMillisecondCounter();

    while (audio.blocks.load() < target)
    {
        if (juce::Time::getMillisecondCounter() - start > 120000)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}
} // namespace

struct ThreadValidation : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
};

// The host saves and restores state on a thread of its own while the audio
// thread renders; the settings part arrives on the message thread.
TEST_F (ThreadValidation, StateRestoredFromAnotherThreadWhileRendering)
{
    InstrumentRig rig (48000.0, 256);
    auto& processor = rig.processor;

    std::vector<juce::MemoryBlock> states;

    for (const float gain : { 0.2f, 0.9f })
    {
        processor.getParameters()[2]->setValueNotifyingHost (gain);
        processor.getPerInstanceSettings().setProperty ("SOLO_MODE", gain < 0.5f ? 0 : -1, nullptr);
        states.emplace_back();
        processor.getStateInformation (states.back());
    }

    AudioThread audio (processor);
    std::atomic<bool> hostDone { false };

    std::thread host ([&]
    {
        for (int round = 0; round < 40; ++round)
        {
            const auto& state = states[(size_t) round % 2];
            processor.setStateInformation (state.getData(), (int) state.getSize());
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            EXPECT_TRUE (waitForBlocks (audio, 2));
        }

        hostDone = true;
    });

    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return hostDone.load(); }, 120000));

    host.join();
    EXPECT_TRUE (waitForBlocks (audio, 4));
    audio.stop();
    lyrntest::pumpMessages();

    EXPECT_EQ (audio.badSamples.load(), 0);
    EXPECT_NEAR (processor.getParameters()[2]->getValue(), 0.9f, 1.0e-6f);
    EXPECT_EQ ((int) processor.getPerInstanceSettings()["SOLO_MODE"], -1);
}

// Patches applied on the message thread while the audio thread renders.
TEST_F (ThreadValidation, PatchesLoadWhileRendering)
{
    InstrumentRig rig (48000.0, 256);
    auto& processor = rig.processor;
    juce::ValueTree patches[2];

    for (int i = 0; i < 2; ++i)
    {
        processor.getParameters()[2]->setValueNotifyingHost (i == 0 ? 0.3f : 0.7f);
        processor.getParameters()[10]->setValueNotifyingHost (i == 0 ? 0.1f : 0.8f);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        patches[i] = juce::ValueTree::fromXml (*xml);
    }

    AudioThread audio (processor);

    for (int round = 0; round < 40; ++round)
    {
        processor.getPatchManager().applyPatch (patches[round % 2]);
        processor.patchLoaded();
        lyrntest::pumpMessages();
        ASSERT_TRUE (waitForBlocks (audio, 2));
    }

    audio.stop();
    EXPECT_EQ (audio.badSamples.load(), 0);
    EXPECT_NEAR (processor.getParameters()[2]->getValue(), 0.7f, 1.0e-6f);
}

// Samples decoded and swapped in by the loader thread while notes play.
TEST_F (ThreadValidation, BanksLoadWhileNotesPlay)
{
    InstrumentRig rig (48000.0, 256);
    AudioThread audio (rig.processor);

    std::thread loader ([&]
    {
        for (int round = 0; round < 4; ++round)
        {
            rig.loadTones (round % 2);
            EXPECT_TRUE (waitForBlocks (audio, 2));
        }
    });

    loader.join();
    EXPECT_TRUE (waitForBlocks (audio, 8));
    audio.stop();

    EXPECT_EQ (audio.badSamples.load(), 0);
    EXPECT_GT (audio.blocks.load(), 8);
}
