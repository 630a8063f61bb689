// The whole callback under the realtime checker, with the instrument playing.

#include "core/AsyncAudioParameterListener.h"
#include "core/ForkSafeHeap.h"
#include "support/RealtimeCheck.h"
#include "tests/support/ParameterDeliveryLocks.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealtimeHost.h"
#include "validation/InstrumentRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace lyrn::validation;

namespace
{
struct TempoPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm.load());
        return info;
    }

    std::atomic<double> bpm { 120.0 };
};
} // namespace

// Note-ons, stealing, pedals, controllers (some mapped to parameters and to an
// action), program changes, a tempo that changes every block, automation of
// every parameter on the audio thread with 200 parameter listeners attached
// (an open editor's worth), and sample swaps by the loader thread: nothing
// allocates or touches a file, and nothing blocks on a lock but the layers'
// own note locks and the locks JUCE takes inside a parameter change's delivery.
TEST (CallbackRealtime, NeitherAllocatesNorLocksNorTouchesFiles)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    InstrumentRig rig (48000.0, 512);
    auto& processor = rig.processor;
    auto& params = processor.getParameters();

    TempoPlayHead host;
    processor.setPlayHead (&host);

    std::atomic<int> callbacks { 0 };
    std::vector<std::unique_ptr<corvane::AsyncAudioParameterListener>> listeners;

    for (int i = 0; i < 200; ++i)
    {
        listeners.push_back (std::make_unique<corvane::AsyncAudioParameterListener>());
        listeners.back()->attach (*dynamic_cast<juce::RangedAudioParameter*> (params[i % params.size()]),
                                  [&callbacks] (float) { ++callbacks; });
    }

    auto& controllers = processor.getMidiCCManager();

    for (const auto& [id, cc] : { std::pair<const char*, int> { "LayerATune", 20 }, { "PhaserSync", 21 },
                                  { "ChorusMix", 22 }, { "BrakeMode", 23 } })
    {
        controllers.setLearnTarget (id);
        controllers.learnController (cc);
    }

    const int attachCalls = callbacks.load();
    const auto deliveryLocks = lyrntest::parameterDeliveryLocks (processor);

    std::atomic<bool> swapping { true };
    std::thread loader ([&]
    {
        // The bank loader's work, meanwhile: new samples for layer B.
        for (int round = 0; round < 3 && swapping; ++round)
            rig.loadTones (1);
    });

    std::size_t allocations = 0, locks = 0, files = 0;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        juce::Random random (5);

        lyrntest::RealtimeCheck check;

        for (const auto* lock : deliveryLocks)
            check.excuseLock (lock);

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

            for (int cc = 20; cc <= 23; ++cc)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, random.nextInt (128)), 255);

            midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), 260);
            midi.addEvent (juce::MidiMessage::channelPressureChange (1, random.nextInt (128)), 270);
            midi.addEvent (juce::MidiMessage::programChange (1, round % 128), 280);
            host.bpm = 90.0 + round;
            check.resume();

            // Host automation arrives on the audio thread just before the block,
            // as the plug-in clients deliver it.
            for (int k = 0; k < 8; ++k)
                lyrntest::automate (*params[(round * 8 + k) % params.size()], random.nextFloat());

            processor.processBlock (block, midi);
        }

        allocations = check.allocations();
        locks = check.locks();
        files = check.fileAccesses();
    });

    audio.join();
    swapping = false;
    loader.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    EXPECT_EQ (files, 0u);

    // What the audio thread asked for reaches the message thread.
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return callbacks.load() > attachCalls
                                                   && processor.getPerInstanceSettings()["GLOBAL_TEMPO"] == juce::var (149.0); }));
    processor.setPlayHead (nullptr);
}

// A host block longer than the one announced to prepareToPlay (a host that
// misreports, or an offline render) is rendered in pieces of the announced
// length, as if the host had sent them: sample for sample what 512-sample
// blocks give, with no allocation, no lock and no new memory mapped on the
// audio thread, whatever the long block's length. (Two instances differ by
// their layer equalisers' dither, far below anything a misplaced note or
// piece would cause.)
TEST (CallbackRealtime, ABlockLongerThanAnnouncedRendersInPiecesWithoutAllocating)
{
    constexpr int announced = 512;
    InstrumentRig pieces (48000.0, announced), whole (48000.0, announced);

    // Notes on and off the piece boundaries, and at the long block's end.
    auto phrase = [] (juce::MidiBuffer& midi, int from, int length)
    {
        for (const auto& [position, note] : { std::pair<int, int> { 0, 48 }, { 511, 55 }, { 512, 60 }, { 700, 64 },
                                              { 1535, 67 }, { 2047, 72 }, { 3000, 76 } })
            if (position >= from && position < from + length)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), position - from);
    };

    for (const int longBlock : { 2048, 1500, 513 })
    {
        SCOPED_TRACE (longBlock);
        juce::AudioBuffer<float> longOut (2, longBlock), shortOut (2, longBlock), block (2, announced);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        phrase (midi, 0, longBlock);

        std::size_t allocations = 0, locks = 0, mapped = 0;
        std::thread audio ([&]
        {
            const auto mappedBefore = corvane::ForkSafeHeap::getMappedBytes();
            lyrntest::RealtimeCheck check;

            for (int layer = 0; layer < 2; ++layer)
            {
                check.excuseLock (&pieces.processor.getLayerSynthesiser (layer).getLock());
                check.excuseLock (&pieces.processor.getLayerSynthesiser (layer).getStealLock());
            }

            longOut.clear();
            pieces.processor.processBlock (longOut, midi);
            allocations = check.allocations();
            locks = check.locks();
            mapped = corvane::ForkSafeHeap::getMappedBytes() - mappedBefore;
        });
        audio.join();

        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (locks, 0u);
        EXPECT_EQ (mapped, 0u);
        EXPECT_EQ (pieces.processor.getRenderRoom(), announced);

        // The same phrase in host blocks of the announced length, then what is
        // left over.
        for (int start = 0; start < longBlock; start += announced)
        {
            const int length = juce::jmin (announced, longBlock - start);
            juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), 2, 0, length);
            juce::MidiBuffer partMidi;
            phrase (partMidi, start, length);
            part.clear();
            whole.processor.processBlock (part, partMidi);

            for (int c = 0; c < 2; ++c)
                shortOut.copyFrom (c, start, part, c, 0, length);
        }

        float peak = 0.0f, worst = 0.0f;
        int where = 0;

        for (int c = 0; c < 2; ++c)
        {
            peak = juce::jmax (peak, longOut.getMagnitude (c, 0, longBlock));

            for (int i = 0; i < longBlock; ++i)
            {
                const auto difference = std::abs (longOut.getSample (c, i) - shortOut.getSample (c, i));

                if (difference > worst)
                {
                    worst = difference;
                    where = i;
                }
            }
        }

        EXPECT_GT (peak, 0.01f) << "the notes sound";
        EXPECT_LT (worst, 1.0e-4f * peak) << "at sample " << where;
    }
}
