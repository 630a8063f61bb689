// GCC 12 misreads juce::ListenerList's iterator registration as a dangling
// pointer once it is inlined here.
#if defined(__GNUC__) && ! defined(__clang__) && __GNUC__ >= 12
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

#include "core/MidiKeyboardState.h"

namespace corvane
{
namespace
{
// Queued on-screen notes more than this many milliseconds older than the newest one are dropped
// before a block picks them up.
constexpr int pendingLifetimeMs = 500;

juce::uint8 statusFor (int base, int midiChannel)
{
    return static_cast<juce::uint8> (base + juce::jlimit (0, 15, midiChannel - 1));
}

bool isValidChannel (int midiChannel) noexcept { return midiChannel >= 1 && midiChannel <= 16; }
} // namespace

MidiKeyboardState::MidiKeyboardState()
{
    for (auto& state : noteStates)
        state.store (0, std::memory_order_relaxed);
}

MidiKeyboardState::~MidiKeyboardState() = default;

juce::uint32 MidiKeyboardState::getMillisecondCounter() const
{
    return juce::Time::getMillisecondCounter();
}

//==============================================================================
void MidiKeyboardState::addPendingEvent (const juce::MidiMessage& message)
{
    // Positions are milliseconds since the first event of the current batch, and a new batch
    // starts once the callback has emptied the list. With origin 1000, an event at 1700 gets
    // position 700, which clears positions below 200.
    const auto now = getMillisecondCounter();

    if (pendingEvents.isEmpty())
        clockOrigin = now;

    // Unsigned subtraction keeps the difference right across a wrap of the millisecond counter.
    const auto position = static_cast<int> (now - clockOrigin);
    pendingEvents.addEvent (message, position);

    if (position > pendingLifetimeMs)
        pendingEvents.clear (0, position - pendingLifetimeMs);
}

void MidiKeyboardState::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    if (! isValidNote (midiNoteNumber))
        return;

    addPendingEvent (juce::MidiMessage (statusFor (0x90, midiChannel), midiNoteNumber,
                                        juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f))));
    noteOnInternal (midiChannel, midiNoteNumber, velocity);
}

void MidiKeyboardState::noteOff (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    // A note-off for a key that is not down is dropped, so nothing is queued.
    if (! isNoteOn (midiChannel, midiNoteNumber))
        return;

    addPendingEvent (juce::MidiMessage (statusFor (0x80, midiChannel), midiNoteNumber, 0));
    noteOffInternal (midiChannel, midiNoteNumber, velocity);
}

void MidiKeyboardState::noteOnInternal (int midiChannel, int midiNoteNumber, float velocity)
{
    // A repeated note-on for a key that is already down changes nothing and tells no listener.
    if (! isValidNote (midiNoteNumber) || ! isValidChannel (midiChannel) || isNoteOn (midiChannel, midiNoteNumber))
        return;

    // Each note keeps a 16-bit mask, with bit c-1 for channel c; channel 3 sets bit 2, value 4.
    noteStates[midiNoteNumber].fetch_or (static_cast<std::uint16_t> (1u << (midiChannel - 1)));
    listeners.call ([&] (Listener& l) { l.handleNoteOn (this, midiChannel, midiNoteNumber, velocity); });
}

void MidiKeyboardState::noteOffInternal (int midiChannel, int midiNoteNumber, float velocity)
{
    if (! isNoteOn (midiChannel, midiNoteNumber))
        return;

    noteStates[midiNoteNumber].fetch_and (static_cast<std::uint16_t> (~(1u << (midiChannel - 1))));
    listeners.call ([&] (Listener& l) { l.handleNoteOff (this, midiChannel, midiNoteNumber, velocity); });
}

void MidiKeyboardState::allNotesOff()
{
    const juce::ScopedLock sl (lock);

    // Unlike noteOffInternal, this clears and reports every key on every channel whether it was
    // down or not: 16 × 128 = 2048 note-offs.
    for (int channel = 1; channel <= 16; ++channel)
    {
        for (int note = 0; note < 128; ++note)
        {
            noteStates[note].fetch_and (static_cast<std::uint16_t> (~(1u << (channel - 1))));
            listeners.call ([&] (Listener& l) { l.handleNoteOff (this, channel, note, 0.0f); });
        }
    }
}

bool MidiKeyboardState::isNoteOn (int midiChannel, int midiNoteNumber) const noexcept
{
    return isValidNote (midiNoteNumber) && isValidChannel (midiChannel)
        && (noteStates[midiNoteNumber].load (std::memory_order_relaxed) & (1u << (midiChannel - 1))) != 0;
}

bool MidiKeyboardState::isNoteOnForChannels (int midiChannelMask, int midiNoteNumber) const noexcept
{
    // The mask uses the same bit layout as noteStates, so 0xFFFF asks whether the note is down on
    // any channel.
    return isValidNote (midiNoteNumber)
        && (noteStates[midiNoteNumber].load (std::memory_order_relaxed) & midiChannelMask) != 0;
}

//==============================================================================
void MidiKeyboardState::processNextMidiEvent (const juce::MidiMessage& message)
{
    // The raw second byte is taken as the note number; a subclass override may translate it.
    const auto* data = message.getRawData();
    const int channel = message.getChannel();

    if (message.isNoteOn())
        noteOnInternal (channel, data[1], message.getFloatVelocity());
    else if (message.isNoteOff())
        noteOffInternal (channel, data[1], message.getFloatVelocity());
    else if (message.isController() && message.getControllerNumber() == 123)
        for (int note = 0; note < 128; ++note)
            noteOffInternal (channel, note, 0.0f);
}

bool MidiKeyboardState::isShortMessage (const juce::MidiMessageMetadata& event) noexcept
{
    // Longer messages (system exclusive) never touch a key; skipping them keeps
    // the callback from copying them onto the heap.
    return event.numBytes > 0 && event.numBytes <= 3;
}

void MidiKeyboardState::processNextMidiBuffer (juce::MidiBuffer& buffer, int startSample, int numSamples, bool inject)
{
    // The audio thread only tries the lock, and it waits for it only when the backlog cannot take
    // the block's messages.
    if (lock.tryEnter())
    {
        processLocked (buffer, startSample, numSamples, inject);
        lock.exit();
        return;
    }

    // While the lock is held elsewhere, the buffer's short messages are copied aside for the next
    // block that gets the lock, and nothing is injected this time.
    if (holdBack (buffer))
        return;

    // More messages than the backlog holds: better to wait than to lose keys.
    const juce::ScopedLock sl (lock);
    processLocked (buffer, startSample, numSamples, inject);
}

void MidiKeyboardState::processLocked (juce::MidiBuffer& buffer, int startSample, int numSamples, bool inject)
{
    // Held-back messages go first, so key states follow arrival order across blocks.
    applyHeldBack();

    for (const auto event : buffer)
        if (isShortMessage (event))
            processNextMidiEvent (juce::MidiMessage (event.data, event.numBytes, event.samplePosition));

    if (inject && numSamples <= 0)
        return; // an empty block: the on-screen notes wait for the next one

    if (inject && ! pendingEvents.isEmpty())
    {
        const auto first = pendingEvents.getFirstEventTime();
        const auto last = pendingEvents.getLastEventTime();
        // Pending events are spread over the block in proportion to their millisecond positions.
        // With positions 0 and 99 in a 512-sample block, the scale is 512/100 = 5.12, giving
        // offsets 0 and 507. A single event gets offset 0.
        const auto scale = numSamples / static_cast<double> (last + 1 - first);

        for (const auto event : pendingEvents)
        {
            const auto offset = juce::jlimit (0, numSamples - 1,
                                              juce::roundToInt ((event.samplePosition - first) * scale));
            buffer.addEvent (event.data, event.numBytes, startSample + offset);
        }
    }

    // The list is emptied even when nothing was injected, so the notes are not delivered in a
    // later block; the next addPendingEvent restarts the clock.
    pendingEvents.clear();
}

bool MidiKeyboardState::holdBack (const juce::MidiBuffer& buffer) noexcept
{
    int needed = 0;

    for (const auto event : buffer)
        if (isShortMessage (event))
            ++needed;

    // This is all or nothing: if the buffer's short messages do not all fit, none are held and the
    // caller waits for the lock.
    if (backlogSize + needed > backlogCapacity)
        return false;

    for (const auto event : buffer)
    {
        if (! isShortMessage (event))
            continue;

        auto& held = backlog[backlogSize++];
        held.size = event.numBytes;
        // isShortMessage limits numBytes to 3, the size of held.bytes.
        std::copy (event.data, event.data + event.numBytes, held.bytes);
    }

    return true;
}

void MidiKeyboardState::applyHeldBack()
{
    for (int i = 0; i < backlogSize; ++i)
        processNextMidiEvent (juce::MidiMessage (backlog[i].bytes, backlog[i].size, 0.0));

    backlogSize = 0;
}

//==============================================================================
void MidiKeyboardState::addListener (Listener* listener)
{
    // Taking the lock keeps the list from changing while processLocked notifies listeners under
    // the same lock.
    const juce::ScopedLock sl (lock);

    if (listener != nullptr)
        listeners.add (listener);
}

void MidiKeyboardState::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);

    if (listener != nullptr)
        listeners.remove (listener);
}
} // namespace corvane
