#include "support/LayerRig.h"
#include "support/RealtimeCheck.h"
#include "tools/SampleFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using lyrntest::LayerRig;

namespace
{
void renderBlock (LayerRig& rig)
{
    rig.out.clear();
    rig.synth.renderVoices (rig.out, 0, 64);
}

bool anyVoiceWaitsForAFade (const LayerRig& rig)
{
    for (auto* v : rig.synth.getLayerVoices())
        if (v->hasDeferredStart())
            return true;

    return false;
}
} // namespace

TEST (LayerRealtime, NotesStealingAndSampleSwapsNeitherAllocateNorLock)
{
    LayerRig rig;
    const auto image = lyrn::makeConstantLoop (0.5f, 2400);
    rig.loadEverywhere (image);

    std::vector<juce::MidiMessage> events;

    for (int note = 48; note <= 96; ++note) // 49 notes on 48 voices: the last one steals
        events.push_back (juce::MidiMessage::noteOn (1, note, 0.8f));

    const size_t firstSteal = events.size() - 1;
    events.push_back (juce::MidiMessage::noteOn (1, 60, 0.5f)); // retrigger: steals its own voice
    events.push_back (juce::MidiMessage::pitchWheel (1, 12000));
    events.push_back (juce::MidiMessage::aftertouchChange (1, 61, 100));
    events.push_back (juce::MidiMessage::channelPressureChange (1, 90));
    events.push_back (juce::MidiMessage::controllerEvent (1, 64, 127));

    for (int note = 48; note <= 96; note += 2)
        events.push_back (juce::MidiMessage::noteOff (1, note));

    events.push_back (juce::MidiMessage::controllerEvent (1, 64, 0));
    events.push_back (juce::MidiMessage::noteOn (1, 50, 1.0f)); // steals a released voice

    {
        lyrntest::RealtimeCheck check;
        check.excuseLock (&rig.synth.getLock());      // the two locks the layer takes by design,
        check.excuseLock (&rig.synth.getStealLock()); // uncontended while playing
    check.excuseLock (&rig.synth.getStealLock());
        bool stole = false;

        for (size_t i = 0; i < events.size(); ++i)
        {
            rig.synth.handleMidiEvent (events[i]);

            if (i == firstSteal)
            {
                check.pause();
                stole = anyVoiceWaitsForAFade (rig);
                check.resume();
            }

            renderBlock (rig);
        }

        rig.synth.allNotesOff (0, false); // transport stop without tail-off ...
        rig.synth.handleMidiEvent (juce::MidiMessage::noteOn (1, 72, 1.0f)); // ... and a note right after

        for (int note = 49; note < 96; note += 2)
            rig.synth.handleMidiEvent (juce::MidiMessage::noteOn (1, note, 0.7f));

        for (int block = 0; block < 20; ++block)
            renderBlock (rig);

        EXPECT_TRUE (stole);
        EXPECT_EQ (check.allocations(), 0u);
        EXPECT_EQ (check.locks(), 0u);
    }

    // Playing on while the bank loader's thread swaps every sample in.
    std::atomic<bool> running { true };
    std::atomic<int> swaps { 0 };
    std::thread loader ([&]
    {
        while (running)
        {
            juce::OwnedArray<juce::MemoryBlock> list;

            for (int i = 0; i < 49; ++i)
                list.add (new juce::MemoryBlock (image));

            rig.synth.loadLayerSamples (list);
            ++swaps;
        }
    });

    lyrntest::RealtimeCheck check;
    check.excuseLock (&rig.synth.getLock());
    check.excuseLock (&rig.synth.getStealLock());

    // Plays until the loader has swapped everything in a few times: on a
    // loaded machine it may get little time, so the bound is generous.
    const auto start = juce::Time::getMillisecondCounter();

    for (int block = 0; block < 200 || (swaps < 3 && juce::Time::getMillisecondCounter() - start < 60000); ++block)
    {
        if (block % 50 == 0)
            rig.synth.handleMidiEvent (juce::MidiMessage::pitchWheel (1, (block * 8) % 16384));

        renderBlock (rig);
    }

    const auto allocations = check.allocations();
    const auto locks = check.locks();
    running = false;
    loader.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    EXPECT_GE (swaps.load(), 3);
    EXPECT_GT (rig.activeVoices(), 20);
}
