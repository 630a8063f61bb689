#pragma once

#include "core/ForkSafe.h"
#include "engine/ReferenceCountedBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The sample of one root note of one layer.

    The bank loader's thread decodes a file image (AIFF or WAV) into a new buffer
    and swaps it in under the sound's spin lock. The audio thread only ever tries
    that lock (tryAcquire) and plays silence when it is busy, so decoding never
    blocks playback. A buffer swapped out while an oscillator still reads it is
    kept aside and freed by a later load on the loader's thread, never by the
    audio thread. */
class Lyrn2Sound : public juce::SynthesiserSound,
                   public corvane::ForkSafe
{
public:
    struct SampleInfo
    {
        int numChannels = 0;
        int length = 0;      // frames
        int sampleRate = 0;  // the file's rate, truncated
        bool stereo = false; // exactly two channels
    };

    struct LoopInfo
    {
        bool looping = false;
        int start = 0;       // frame
        int end = 0;         // frame; 0 <= start < end <= length when looping
    };

    Lyrn2Sound (int layer, int rootNote);
    ~Lyrn2Sound() override;

    /** The root note only, and not while a sample is being decoded. */
    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;

    /** Decodes a file image and swaps it in (the loader's thread). A null or empty
        block empties the sound and keeps it out of note starts until the next
        successful load; a block that is neither AIFF nor WAV, or that JUCE's readers
        open but cannot decode, empties the sound. JUCE's readers only ever see a
        rebuilt copy of the block (SampleImage). The caller keeps ownership of the
        block. */
    void loadSample (const juce::MemoryBlock* block);
    void loadSample (const void* data, size_t numBytes);

    /** Empties the sound (the loader's thread). */
    void clear();

    /** Audio thread: one attempt at the lock. On success copies the records, points
        sample at the decoded sample (null when empty; a caller that keeps sample from
        call to call changes no reference count while the sample stays) and clears the
        new-sample flag. */
    bool tryAcquire (ReferenceCountedBuffer::Ptr& sample, SampleInfo& info, LoopInfo& loop) noexcept;

    /** The loop a file's metadata describes, clamped to the sample. */
    static LoopInfo readLoopPoints (const juce::StringPairArray& metadata, int length);

    int getLayer() const noexcept          { return layer; }
    int getRootNote() const noexcept       { return rootNote; }
    bool isLoading() const noexcept        { return loading.load(); }
    bool hasNewSample() const noexcept     { return newSample.load(); }

    /** The lock guarding the sample and its records; the loader holds it while it swaps. */
    juce::SpinLock& getLock() const noexcept { return lock; }

    /** Snapshots for tests and tools (they take the lock). */
    SampleInfo getSampleInfo() const;
    LoopInfo getLoopInfo() const;
    bool isEmpty() const;

private:
    void swapIn (ReferenceCountedBuffer::Ptr newSample, const SampleInfo& info, const LoopInfo& loop);
    void retire (ReferenceCountedBuffer::Ptr old);

    const int layer;
    const int rootNote;

    mutable juce::SpinLock lock;
    ReferenceCountedBuffer::Ptr decoded;
    SampleInfo sampleInfo;
    LoopInfo loopInfo;

    std::atomic<bool> loading { false };
    std::atomic<bool> newSample { false };

    // Loader's thread only: buffers swapped out while still referenced elsewhere.
    juce::ReferenceCountedArray<ReferenceCountedBuffer> retired;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2Sound)
};
