#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

struct ListenerCountTestAccess;

namespace corvane
{
/** Which keys are down on which channels, shared by the audio callback and the
    on-screen keyboards.

    Behaves as juce::MidiKeyboardState, except that its note operations are
    virtual (a subclass may translate note numbers), a note-on for a key that is
    already down is not reported again, and all-notes-off is its own.

    The audio thread never blocks on the lock: when the message thread holds it,
    the block's note messages are kept aside and applied by the next block, and
    the on-screen notes wait one block longer.
*/
class MidiKeyboardState
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void handleNoteOn (MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) = 0;
        virtual void handleNoteOff (MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) = 0;
    };

    MidiKeyboardState();
    virtual ~MidiKeyboardState();

    /** On-screen keyboard (message thread): records the key and queues the note
        for the audio callback. */
    virtual void noteOn (int midiChannel, int midiNoteNumber, float velocity);
    virtual void noteOff (int midiChannel, int midiNoteNumber, float velocity);

    /** Applies one incoming message to the key states. */
    virtual void processNextMidiEvent (const juce::MidiMessage& message);

    /** Audio callback: applies the buffer's messages, then (when inject is set)
        spreads the queued on-screen notes over the block. */
    virtual void processNextMidiBuffer (juce::MidiBuffer& buffer, int startSample, int numSamples, bool injectIndirectEvents);

    /** Releases every key of every channel, telling the listeners of each. */
    void allNotesOff();

    bool isNoteOn (int midiChannel, int midiNoteNumber) const noexcept;
    bool isNoteOnForChannels (int midiChannelMask, int midiNoteNumber) const noexcept;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Note messages held back from blocks that found the lock taken. */
    static constexpr int backlogCapacity = 256;

protected:
    virtual void noteOnInternal (int midiChannel, int midiNoteNumber, float velocity);
    virtual void noteOffInternal (int midiChannel, int midiNoteNumber, float velocity);

    /** Stamps a message for the audio callback and drops the ones more than
        500 ms older. Call with the lock held. */
    void addPendingEvent (const juce::MidiMessage& message);

    /** The clock of the pending events, in milliseconds. */
    virtual juce::uint32 getMillisecondCounter() const;

    static bool isValidNote (int note) noexcept { return note >= 0 && note < 128; }

    juce::CriticalSection lock;

private:
    void processLocked (juce::MidiBuffer& buffer, int startSample, int numSamples, bool inject);
    bool holdBack (const juce::MidiBuffer& buffer) noexcept;
    void applyHeldBack();
    static bool isShortMessage (const juce::MidiMessageMetadata& event) noexcept;

    std::atomic<std::uint16_t> noteStates[128];
    juce::MidiBuffer pendingEvents;
    juce::uint32 clockOrigin = 0; // time of the oldest batch; positions are relative to it
    juce::ListenerList<Listener> listeners;

    struct HeldMessage { juce::uint8 bytes[3]; int size; };
    HeldMessage backlog[backlogCapacity];
    int backlogSize = 0;

    // Tests count the listeners an editor leaves behind.
    friend struct ::ListenerCountTestAccess;

    JUCE_DECLARE_NON_COPYABLE (MidiKeyboardState)
};
} // namespace corvane
