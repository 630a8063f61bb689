/*
 * Moves notes between the on-screen keyboard and the MIDI stream by the note offset. Key presses
 * are queued for the audio callback with the offset subtracted. Incoming stream notes light keys
 * with the offset added. The key states themselves always hold keyboard note numbers.
 */
#include "core/LyrnIV_MidiKeyboardState.h"

namespace
{
juce::uint8 statusFor (int base, int midiChannel)
{
    // A channel outside 1..16 is clamped only in the status byte: channel 0 gives channel 1's
    // status.
    return static_cast<juce::uint8> (base + juce::jlimit (0, 15, midiChannel - 1));
}
} // namespace

void LyrnIV_MidiKeyboardState::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);
    // Validity is checked on the stream note, not the key: with offset 12, key 10 gives -2, so
    // nothing is queued or recorded.
    const auto streamNote = midiNoteNumber - getNoteOffset();

    if (! isValidNote (streamNote))
        return;

    addPendingEvent (juce::MidiMessage (statusFor (0x90, midiChannel), streamNote & 127,
                                        juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f))));
    noteOnInternal (midiChannel, midiNoteNumber, velocity);
}

void LyrnIV_MidiKeyboardState::noteOff (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    // A key whose note-on was dropped was never recorded, so its release queues nothing either.
    if (! isNoteOn (midiChannel, midiNoteNumber))
        return;

    addPendingEvent (juce::MidiMessage (statusFor (0x80, midiChannel), (midiNoteNumber - getNoteOffset()) & 127, 0));
    noteOffInternal (midiChannel, midiNoteNumber, velocity);
}

void LyrnIV_MidiKeyboardState::processNextMidiEvent (const juce::MidiMessage& message)
{
    const int channel = message.getChannel();
    const int offset = getNoteOffset();

    // Stream notes become keys by adding the offset, and noteOnInternal drops any sum outside
    // 0..127. Controller 123 releases keys 0..127 directly, since those are already keyboard
    // numbers.
    if (message.isNoteOn())
        noteOnInternal (channel, message.getNoteNumber() + offset, message.getFloatVelocity());
    else if (message.isNoteOff())
        noteOffInternal (channel, message.getNoteNumber() + offset, message.getFloatVelocity());
    else if (message.isController() && message.getControllerNumber() == 123)
        for (int note = 0; note < 128; ++note)
            noteOffInternal (channel, note, 0.0f);
}
