#include "core/LyrnIV_MidiKeyboardState.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace
{
/** A keyboard state whose clock the test sets, and whose lock it can hold. */
template <typename Base>
struct Clocked : Base
{
    juce::uint32 now = 1000;
    juce::uint32 getMillisecondCounter() const override { return now; }
    juce::CriticalSection& getLock() { return this->lock; }
};

struct Recorder : corvane::MidiKeyboardState::Listener
{
    std::vector<juce::String> calls;

    void handleNoteOn (corvane::MidiKeyboardState*, int channel, int note, float) override
    {
        calls.push_back ("on " + juce::String (channel) + ":" + juce::String (note));
    }

    void handleNoteOff (corvane::MidiKeyboardState*, int channel, int note, float) override
    {
        calls.push_back ("off " + juce::String (channel) + ":" + juce::String (note));
    }
};

/** (sample position, status, note) of every event in the buffer. */
std::vector<std::tuple<int, int, int>> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<std::tuple<int, int, int>> events;

    for (const auto e : buffer)
        events.emplace_back (e.samplePosition, e.data[0], e.data[1]);

    return events;
}
} // namespace

TEST (MidiKeyboardState, OnScreenNotesAreSpreadOverTheBlockInTime)
{
    Clocked<corvane::MidiKeyboardState> keyboard;
    keyboard.now = 1000; keyboard.noteOn (1, 60, 1.0f);
    keyboard.now = 1010; keyboard.noteOn (2, 64, 0.5f);
    keyboard.now = 1020; keyboard.noteOff (1, 60, 0.0f);

    juce::MidiBuffer block;
    keyboard.processNextMidiBuffer (block, 100, 64, true);
    EXPECT_EQ (eventsOf (block), (std::vector<std::tuple<int, int, int>> { { 100, 0x90, 60 }, { 130, 0x91, 64 }, { 161, 0x80, 60 } }));

    // Taken once: the next block has nothing to add.
    juce::MidiBuffer next;
    keyboard.processNextMidiBuffer (next, 0, 64, true);
    EXPECT_TRUE (next.isEmpty());
}

TEST (MidiKeyboardState, OnScreenNotesOlderThan500msAreDropped)
{
    Clocked<corvane::MidiKeyboardState> keyboard;
    keyboard.now = 1000; keyboard.noteOn (1, 60, 1.0f);
    keyboard.now = 1500; keyboard.noteOn (1, 62, 1.0f); // exactly 500 ms: kept
    keyboard.now = 1501; keyboard.noteOn (1, 64, 1.0f); // the first is now too old

    juce::MidiBuffer block;
    keyboard.processNextMidiBuffer (block, 0, 64, true);
    ASSERT_EQ (block.getNumEvents(), 2);
    EXPECT_EQ (std::get<2> (eventsOf (block)[0]), 62);
    EXPECT_TRUE (keyboard.isNoteOn (1, 60)); // the key itself stays lit
}

TEST (MidiKeyboardState, ListenersHearEachChangeOnce)
{
    corvane::MidiKeyboardState keyboard;
    Recorder recorder;
    keyboard.addListener (&recorder);
    keyboard.addListener (&recorder);

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (3, 50, 0.5f), 0);
    host.addEvent (juce::MidiMessage::noteOn (3, 50, 0.7f), 1); // already down: not reported again
    host.addEvent (juce::MidiMessage::noteOn (3, 50, (juce::uint8) 0), 2); // velocity 0 releases
    keyboard.processNextMidiBuffer (host, 0, 64, false);
    EXPECT_EQ (recorder.calls, (std::vector<juce::String> { "on 3:50", "off 3:50" }));

    recorder.calls.clear();
    keyboard.noteOn (16, 127, 1.0f);
    keyboard.allNotesOff();
    EXPECT_EQ (recorder.calls.size(), 1u + 2048u);
    EXPECT_EQ (recorder.calls.back(), "off 16:127");
    EXPECT_FALSE (keyboard.isNoteOn (16, 127));

    keyboard.removeListener (&recorder);
    keyboard.noteOn (1, 1, 1.0f);
    EXPECT_EQ (recorder.calls.size(), 2049u);
}

TEST (MidiKeyboardState, OffsetShiftsBetweenScreenAndStream)
{
    Clocked<LyrnIV_MidiKeyboardState> keyboard;
    keyboard.setNoteOffset (12);

    keyboard.noteOn (1, 60, 1.0f); // clicked key 60 enters the stream as 48
    keyboard.noteOn (1, 5, 1.0f);  // would be -7: nothing
    EXPECT_FALSE (keyboard.isNoteOn (1, 5));

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);  // host 60 lights key 72
    block.addEvent (juce::MidiMessage::noteOn (1, 120, 0.5f), 0); // 132: no key
    block.addEvent (juce::MidiMessage::noteOn (3, 10, 0.5f), 0);
    block.addEvent (juce::MidiMessage::noteOn (4, 10, 0.5f), 0);
    keyboard.processNextMidiBuffer (block, 0, 64, true);

    EXPECT_TRUE (keyboard.isNoteOn (1, 72));
    EXPECT_TRUE (keyboard.isNoteOn (1, 60));
    EXPECT_FALSE (keyboard.isNoteOnForChannels (0xffff, 120));
    EXPECT_EQ (std::get<2> (eventsOf (block).back()), 48);

    // Controller 123 releases every key of its own channel, unshifted.
    juce::MidiBuffer allOff;
    allOff.addEvent (juce::MidiMessage::allNotesOff (3), 0);
    keyboard.processNextMidiBuffer (allOff, 0, 64, false);
    EXPECT_FALSE (keyboard.isNoteOn (3, 22));
    EXPECT_TRUE (keyboard.isNoteOn (4, 22));

    // Offset 0: both directions unchanged.
    keyboard.allNotesOff();
    keyboard.setNoteOffset (0);
    keyboard.noteOn (1, 60, 1.0f);
    juce::MidiBuffer plain;
    plain.addEvent (juce::MidiMessage::noteOn (2, 61, 0.5f), 0);
    keyboard.processNextMidiBuffer (plain, 0, 64, true);
    EXPECT_TRUE (keyboard.isNoteOn (2, 61));
    EXPECT_EQ (std::get<2> (eventsOf (plain).back()), 60);
}

// The audio thread never waits for the message thread: a block that finds the
// lock taken keeps its notes aside, and the next block applies them.
TEST (MidiKeyboardState, AudioThreadDoesNotWaitForTheLock)
{
    Clocked<corvane::MidiKeyboardState> keyboard;
    keyboard.noteOn (1, 40, 1.0f);

    std::promise<void> held, release;
    std::thread gui ([&]
    {
        const juce::ScopedLock sl (keyboard.getLock());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    keyboard.processNextMidiBuffer (block, 0, 64, true); // returns although the lock is held
    EXPECT_FALSE (keyboard.isNoteOn (1, 60));
    EXPECT_EQ (block.getNumEvents(), 1);

    release.set_value();
    gui.join();

    juce::MidiBuffer next;
    keyboard.processNextMidiBuffer (next, 0, 64, true);
    EXPECT_TRUE (keyboard.isNoteOn (1, 60));
    EXPECT_EQ (eventsOf (next), (std::vector<std::tuple<int, int, int>> { { 0, 0x90, 40 } }));
}
