// The whole callback under the realtime checker, with the instrument playing.

#include "support/RealtimeCheck.h"
#include "validation/InstrumentRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace lyrn::validation;

// Note-ons, stealing, pedals, controllers, program changes, automation of every
// parameter on the audio thread and sample swaps by the loader thread: nothing
// allocates or touches a file, and the callback never blocks on a lock (the
// layers' own note locks aside). Automation itself passes through JUCE's
// parameter listener lists, which take their own uncontended locks; those are
// the plug-in client's and not counted.
TEST (CallbackRealtime, NeitherAllocatesNorLocksNorTouchesFiles)
{
    InstrumentRig rig (48000.0, 512);
    auto& processor = rig.processor;
    auto& params = processor.getParameters();

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::Random random (5);

    std::atomic<bool> swapping { true };
    std::thread loader ([&]
    {
        // The bank loader's work, meanwhile: new samples for layer B.
        for (int round = 0; round < 3 && swapping; ++round)
            rig.loadTones (1);
    });

    lyrntest::RealtimeCheck check;
    std::size_t clientLocks = 0;

    for (int layer = 0; layer < 2; ++layer)
    {
        check.excuseLock (&processor.getLayerSynthesiser (layer).getLock());
        check.excuseLock (&processor.getLayerSynthesiser (layer).getStealLock());
    }

    for (int round = 0; round < 60; ++round)
    {
        check.pause();
        midi.clear();

        // 49 notes on 48 voices: the last ones steal.
        for (int k = 0; k < 8; ++k)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (round * 8 + k) % 60, (juce::uint8) 100), k * 37);

        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (round * 5) % 60), 300);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, round % 2 == 0 ? 127 : 0), 200);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1 + round % 90, random.nextInt (128)), 250);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), 260);
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, random.nextInt (128)), 270);
        midi.addEvent (juce::MidiMessage::programChange (1, round % 128), 280);
        check.resume();

        // Host automation arrives on the audio thread just before the block,
        // as the plug-in clients deliver it.
        const auto locksBefore = check.locks();

        for (int k = 0; k < 8; ++k)
        {
            auto* p = params[(round * 8 + k) % params.size()];
            const float v = random.nextFloat();
            p->setValue (v);
            p->sendValueChangedMessageToListeners (v);
        }

        clientLocks += check.locks() - locksBefore;
        processor.processBlock (block, midi);
    }

    const auto allocations = check.allocations();
    const auto locks = check.locks() - clientLocks;
    const auto files = check.fileAccesses();
    check.pause();
    swapping = false;
    loader.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    EXPECT_EQ (files, 0u);
}
