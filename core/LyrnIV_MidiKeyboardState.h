#pragma once

#include "core/MidiKeyboardState.h"

#include <atomic>

/** The instrument's keyboard state: keys on the on-screen keyboard sit the
    note offset above the notes in the MIDI stream. With offset 12 a clicked key
    k enters the stream as k - 12 (the audio callback raises it again), and an
    incoming note n lights key n + 12. */
class LyrnIV_MidiKeyboardState : public corvane::MidiKeyboardState
{
public:
    LyrnIV_MidiKeyboardState() = default;

    void setNoteOffset (int offset) noexcept { noteOffset.store (offset, std::memory_order_relaxed); }
    int getNoteOffset() const noexcept       { return noteOffset.load (std::memory_order_relaxed); }

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity) override;
    void processNextMidiEvent (const juce::MidiMessage& message) override;

private:
    std::atomic<int> noteOffset { 0 };
};
