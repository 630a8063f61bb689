// Live controls while the audio thread renders: a linked knob drag adds no
// allocation, lock or file access to the audio callback. The callbacks' CPU
// times against their deadline, and how long the first switch to each edit
// mode holds the message thread, are printed as figures: on a shared machine
// they are read, not asserted. The drag is counted in moves and blocks, not
// timed.

#include "tests/gui/ControlTestPanel.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <time.h>

namespace
{
/** The calling thread's CPU time: on a shared machine the wall clock also
    counts the time other processes held the core. */
double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}
} // namespace

TEST (ControlsRealtime, ALinkedKnobDragAddsNothingToTheAudioCallback)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    lyrntest::ContainerAssets assets;
    Lyrn2AudioProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    lyrntest::ControlTestPanel panel (processor);
    processor.getPerInstanceSettings().setProperty ("EDIT_MODE", 2, nullptr);

    for (const char* id : { "PhaserState", "ChorusState", "EnsembleState", "ReverbState" })
        processor.getValueTreeState().getParameter (id)->setValueNotifyingHost (1.0f);

    std::atomic<bool> running { true }, checking { false };
    std::atomic<int> blocks { 0 }, overruns { 0 };
    std::atomic<double> slowestMs { 0.0 };
    std::atomic<std::size_t> allocations { 0 }, locks { 0 }, files { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        const double deadlineMs = 1000.0 * blockSize / rate;

        // Notes come and go every few blocks.
        const auto playPhrase = [&midi] (int n)
        {
            midi.clear();

            if (n % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n % 24, (juce::uint8) 100), 0);
            else if (n % 8 == 4)
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (n - 4) % 24), 0);
        };

        // Two seconds of the phrase outside the check: the first touch of the
        // voices' and effects' memory is not the drag's.
        for (int n = 0; n < (int) (2 * rate / blockSize); ++n)
        {
            playPhrase (n);
            processor.processBlock (buffer, midi);
        }

        lyrntest::RealtimeCheck check;

        // The layers' own note locks are meant to be taken there.
        for (int layer = 0; layer < 2; ++layer)
        {
            check.excuseLock (&processor.getLayerSynthesiser (layer).getLock());
            check.excuseLock (&processor.getLayerSynthesiser (layer).getStealLock());
        }

        checking = true;

        for (int n = 0; running; ++n)
        {
            check.pause();
            playPhrase (n);
            check.resume();
            const auto start = threadCpuMs();
            processor.processBlock (buffer, midi);
            const auto took = threadCpuMs() - start;
            check.pause();

            if (took > deadlineMs)
                ++overruns;

            if (took > slowestMs)
                slowestMs = took;

            ++blocks;
            check.resume();
        }

        allocations = check.allocations();
        locks = check.locks();
        files = check.fileAccesses();
    });

    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return checking.load(); }));

    // The cutoff knob dragged down from the top of its range and half-way back,
    // 2 px a move; between two moves the audio thread renders two blocks while the
    // message loop (and with it the attachments' timers) runs.
    auto& knob = panel.knobBig;
    const juce::Point<float> centre (knob.getWidth() / 2.0f, knob.getHeight() / 2.0f);
    const auto a0 = processor.getValueTreeState().getParameter ("LayerAFilterCutoff")->getValue();
    knob.mouseDown (lyrntest::mouseEvent (knob, centre));
    constexpr int moves = 150;

    for (int move = 0; move < moves; ++move)
    {
        const float dy = (float) (move < 100 ? move : 200 - move) * 2.0f;
        knob.mouseDrag (lyrntest::mouseEvent (knob, centre.translated (0.0f, dy), juce::ModifierKeys::leftButtonModifier, centre));
        const auto rendered = blocks.load();

        if (! lyrntest::pumpUntil ([&] { return blocks.load() >= rendered + 2; }, 60000))
        {
            ADD_FAILURE() << "the audio thread stopped rendering";
            break;
        }
    }

    knob.mouseUp (lyrntest::mouseEvent (knob, centre, juce::ModifierKeys::leftButtonModifier, centre));
    lyrntest::pumpMessages();
    running = false;
    audio.join();

    // The drag reached both layers.
    auto& tree = processor.getValueTreeState();
    EXPECT_NE (tree.getParameter ("LayerAFilterCutoff")->getValue(), a0);
    EXPECT_EQ (tree.getParameter ("LayerAFilterCutoff")->getValue(), tree.getParameter ("LayerBFilterCutoff")->getValue());

    EXPECT_GE (blocks.load(), 2 * moves);
    EXPECT_EQ (allocations.load(), 0u);
    EXPECT_EQ (locks.load(), 0u);
    EXPECT_EQ (files.load(), 0u);
    std::cout << "[ figures  ] " << blocks.load() << " callbacks during a " << moves << "-move drag, " << overruns.load()
              << " over the deadline, slowest " << slowestMs.load() << " ms CPU of " << 1000.0 * blockSize / rate << " ms"
              << std::endl;
}

// Each edit mode's first switch decodes its folder's strips; the figure is
// printed, the rule (under 100 ms) is judged from it, not timed here.
TEST (ControlsRealtime, FirstSwitchToEachEditModeIsPrinted)
{
    lyrntest::ContainerAssets assets;
    Lyrn2AudioProcessor processor;
    lyrntest::ControlTestPanel panel (processor);
    auto& settings = processor.getPerInstanceSettings();
    settings.setProperty ("EDIT_MODE", 0, nullptr);

    for (int mode : { 1, 2, 3 })
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        settings.setProperty ("EDIT_MODE", mode, nullptr);
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_EQ (panel.knobSmall.getStripMode(), mode);
        std::cout << "[ figures  ] first switch to edit mode " << mode << ": " << took << " ms" << std::endl;
    }
}
