/*
 * Checks how Lyrn2Sound turns sample images and their metadata into playable state. The checks
 * cover reading and clamping loop points, decoding built AIFF and WAV images, and emptying the
 * sound after unreadable, empty or missing blocks. They also cover the lock-guarded tryAcquire
 * hand-off and the reference counts that keep a swapped-out buffer alive. Each test builds a sound
 * for note 60 and loads an image with loadSample. It then reads getSampleInfo and getLoopInfo
 * directly, or copies the buffer, sample info and loop info out through tryAcquire, which also
 * clears the new-sample flag.
 */
#include "engine/Lyrn2Sound.h"

#include "tools/HostileSamples.h"
#include "tools/SampleFiles.h"

#include <gtest/gtest.h>

using lyrn::SampleFile;

namespace
{
// Builds metadata from literal key and value pairs, so each case below can state only the keys it
// needs; an empty list gives metadata with no keys at all.
juce::StringPairArray pairs (std::initializer_list<std::pair<const char*, const char*>> entries)
{
    juce::StringPairArray values;

    for (const auto& [key, value] : entries)
        values.set (key, value);

    return values;
}
} // namespace

TEST (SoundLoop, ReadsAndClampsTheSustainLoop)
{
    struct Case
    {
        const char* name;
        juce::StringPairArray metadata;
        bool looping;
        int start, end;
    };

    // The sample length is both the upper clamp for loop points and the end used whenever no
    // usable end marker is found.
    const int length = 60000;
    // Worked cases: an end of 90000 is clamped to 60000, and a start of -5 is raised to 0. With
    // start 5000 after end 4000, the loop falls back to the whole sample, 0 to 60000, yet still
    // loops. Missing cue offsets loop the whole sample, and plain Loop0Start and Loop0End keys are
    // not read as markers.
    const Case cases[] {
        { "markers", pairs ({ { "Loop0Type", "1" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" },
                              { "Cue0Offset", "1000" }, { "Cue1Offset", "50000" } }), true, 1000, 50000 },
        { "loop off", pairs ({ { "Loop0Type", "0" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" },
                               { "Cue0Offset", "1000" }, { "Cue1Offset", "50000" } }), false, 0, length },
        { "no metadata", pairs ({}), false, 0, length },
        { "cue offsets missing", pairs ({ { "Loop0Type", "1" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" } }), true, 0, length },
        { "end past the sample", pairs ({ { "Loop0Type", "1" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" },
                                          { "Cue0Offset", "1000" }, { "Cue1Offset", "90000" } }), true, 1000, length },
        { "negative start", pairs ({ { "Loop0Type", "1" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" },
                                     { "Cue0Offset", "-5" }, { "Cue1Offset", "500" } }), true, 0, 500 },
        { "reversed markers", pairs ({ { "Loop0Type", "1" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" },
                                       { "Cue0Offset", "5000" }, { "Cue1Offset", "4000" } }), true, 0, length },
        { "wav loop type only", pairs ({ { "Loop0Type", "1" }, { "Loop0Start", "10" }, { "Loop0End", "20" } }), true, 0, length },
    };

    for (const auto& c : cases)
    {
        // A static call with no sound object, so the clamping is checked apart from any decoding.
        const auto loop = Lyrn2Sound::readLoopPoints (c.metadata, length);
        EXPECT_EQ (loop.looping, c.looping) << c.name;
        EXPECT_EQ (loop.start, c.start) << c.name;
        EXPECT_EQ (loop.end, c.end) << c.name;
    }
}

TEST (Sound, DecodesAiffAndWavImages)
{
    struct Case
    {
        const char* name;
        SampleFile file;
        bool looping;
        int loopStart, loopEnd;
    };

    SampleFile aiffStereo;
    aiffStereo.numChannels = 2;
    aiffStereo.length = 60000;
    aiffStereo.sampleRate = 44100.0;
    aiffStereo.loopType = 1;
    aiffStereo.loopStart = 1000;
    aiffStereo.loopEnd = 50000;

    // Apart from the WAV format and the length, every field keeps its default, so no loop is
    // expected and the end falls back to 3000.
    SampleFile wavMono;
    wavMono.format = SampleFile::Format::wav;
    wavMono.length = 3000;

    const Case cases[] { { "stereo AIFF with markers", aiffStereo, true, 1000, 50000 },
                         { "mono WAV", wavMono, false, 0, 3000 } };

    for (const auto& c : cases)
    {
        // The second argument reappears as the buffer's name, "60", checked below.
        Lyrn2Sound sound (0, 60);
        const auto image = c.file.make();
        sound.loadSample (&image);

        const auto info = sound.getSampleInfo();
        const auto loop = sound.getLoopInfo();
        EXPECT_FALSE (sound.isEmpty()) << c.name;
        EXPECT_FALSE (sound.isLoading()) << c.name;
        // The flag is raised by a finished load and stays up until an acquisition.
        EXPECT_TRUE (sound.hasNewSample()) << c.name;
        EXPECT_EQ (info.numChannels, c.file.numChannels) << c.name;
        EXPECT_EQ (info.stereo, c.file.numChannels == 2) << c.name;
        EXPECT_EQ (info.length, c.file.length) << c.name;
        // The file's rate is a double, but the sound reports it as an int.
        EXPECT_EQ (info.sampleRate, static_cast<int> (c.file.sampleRate)) << c.name;
        EXPECT_EQ (loop.looping, c.looping) << c.name;
        EXPECT_EQ (loop.start, c.loopStart) << c.name;
        EXPECT_EQ (loop.end, c.loopEnd) << c.name;

        ReferenceCountedBuffer::Ptr sample;
        Lyrn2Sound::SampleInfo copied;
        Lyrn2Sound::LoopInfo copiedLoop;
        ASSERT_TRUE (sound.tryAcquire (sample, copied, copiedLoop));
        ASSERT_NE (sample, nullptr);
        EXPECT_EQ (sample->getName(), "60");
        // Reading the last channel at frame 2000 shows that the second channel of the stereo file
        // was decoded, not only the first. The expected value is the frame index over 65536.
        EXPECT_NEAR (sample->getAudioSampleBuffer().getSample (c.file.numChannels - 1, 2000), 2000.0f / 65536.0f, 1.0e-6f) << c.name;
        // A successful tryAcquire consumes the new-sample flag.
        EXPECT_FALSE (sound.hasNewSample()) << c.name;
    }
}

// Garbage bytes, an empty block and a null pointer all empty the sound, but only garbage leaves it
// answering notes.
TEST (Sound, BadOrEmptyBlocksEmptyTheSound)
{
    const auto good = SampleFile().make();
    juce::MemoryBlock garbage (4096);
    std::memset (garbage.getData(), 0x5a, garbage.getSize());
    const juce::MemoryBlock empty;

    // Neither AIFF nor WAV: emptied, and it takes notes again (silently).
    Lyrn2Sound sound (0, 60);
    // A good load comes first, so the bad one has to empty a sound that already holds a sample.
    sound.loadSample (&good);
    sound.loadSample (&garbage);
    EXPECT_TRUE (sound.isEmpty());
    EXPECT_FALSE (sound.isLoading());
    EXPECT_TRUE (sound.appliesToNote (60));

    // An empty or missing entry: emptied and kept out of note starts until the next load.
    for (const auto* block : { &empty, static_cast<const juce::MemoryBlock*> (nullptr) })
    {
        // Reloaded on each pass so that both the empty and the null case start from a filled
        // sound.
        sound.loadSample (&good);
        sound.loadSample (block);
        EXPECT_TRUE (sound.isEmpty());
        EXPECT_FALSE (sound.appliesToNote (60));
    }

    // A successful load lifts the block on note starts, and only the root note, 60, applies.
    sound.loadSample (&good);
    EXPECT_FALSE (sound.isEmpty());
    EXPECT_TRUE (sound.appliesToNote (60));
    EXPECT_FALSE (sound.appliesToNote (61));
}

// The audio side must give up at once, rather than wait, while the loader holds the lock.
TEST (Sound, BusyLockFailsTheAudioSideAttempt)
{
    Lyrn2Sound sound (0, 60);
    const auto image = SampleFile().make();
    sound.loadSample (&image);

    ReferenceCountedBuffer::Ptr sample;
    Lyrn2Sound::SampleInfo info;
    Lyrn2Sound::LoopInfo loop;

    {
        // Takes the same spin lock that tryAcquire tries, from the test's own thread.
        const juce::SpinLock::ScopedLockType held (sound.getLock());
        EXPECT_FALSE (sound.tryAcquire (sample, info, loop));
        EXPECT_EQ (sample, nullptr);
    }

    // With the lock released, the same call succeeds.
    EXPECT_TRUE (sound.tryAcquire (sample, info, loop));
}

TEST (Sound, SwappedOutBufferOutlivesItsReader)
{
    Lyrn2Sound sound (0, 60);
    const auto first = SampleFile().make();
    sound.loadSample (&first);

    ReferenceCountedBuffer::Ptr reading;
    Lyrn2Sound::SampleInfo info;
    Lyrn2Sound::LoopInfo loop;
    ASSERT_TRUE (sound.tryAcquire (reading, info, loop));

    SampleFile second;
    // A constant value tells the new buffer apart from the first one's ramp.
    second.value = [] (int, int) { return 0.25f; };
    const auto image = second.make();
    sound.loadSample (&image);

    // The reader keeps the old buffer; the sound keeps it too, so that the
    // reader's release is never the last one.
    EXPECT_NEAR (reading->getAudioSampleBuffer().getSample (0, 100), 100.0f / 65536.0f, 1.0e-6f);
    // One reference is the reader's and one the sound's, so dropping the reader's on the next line
    // never frees the buffer.
    EXPECT_EQ (reading->getReferenceCount(), 2);
    reading = nullptr;

    ReferenceCountedBuffer::Ptr fresh;
    // A fresh acquisition sees only the new buffer.
    ASSERT_TRUE (sound.tryAcquire (fresh, info, loop));
    EXPECT_NEAR (fresh->getAudioSampleBuffer().getSample (0, 100), 0.25f, 1.0e-6f);
}

// Chunks that JUCE's readers turned into text past their end (or looped on)
// while opening the image. Each image sits in a heap block of exactly its size,
// as the bank hands it over, so AddressSanitizer reports a read one byte past.
TEST (Sound, DecodesHostileImagesWithinTheirBytes)
{
    for (const auto& s : content::makeHostileSamples())
    {
        SCOPED_TRACE (s.name);
        std::unique_ptr<char[]> exact (new char[s.image.getSize()]);
        std::memcpy (exact.get(), s.image.getData(), s.image.getSize());

        Lyrn2Sound sound (0, 60);
        // Uses the overload that takes a raw pointer and a size, so nothing past the exact block
        // is readable.
        sound.loadSample (exact.get(), s.image.getSize());

        ASSERT_FALSE (sound.isEmpty());
        const auto info = sound.getSampleInfo();
        const auto loop = sound.getLoopInfo();
        EXPECT_EQ (info.numChannels, 1);
        EXPECT_EQ (info.length, content::hostileSampleLength);
        EXPECT_EQ (info.sampleRate, 44100);
        EXPECT_EQ (loop.looping, s.looping);
        EXPECT_EQ (loop.start, s.loopStart);
        EXPECT_EQ (loop.end, s.loopEnd);

        ReferenceCountedBuffer::Ptr sample;
        Lyrn2Sound::SampleInfo copied;
        Lyrn2Sound::LoopInfo copiedLoop;
        ASSERT_TRUE (sound.tryAcquire (sample, copied, copiedLoop));

        // Checks the first two frames, frame 257 and the last frame against a ramp of i times the
        // step over 32768.
        for (int i : { 0, 1, 257, content::hostileSampleLength - 1 })
            EXPECT_EQ (sample->getAudioSampleBuffer().getSample (0, i), (float) (i * content::hostileSampleStep) / 32768.0f) << i;
    }
}

// Images JUCE's readers open but cannot decode: the sound stays empty and takes
// notes again (it played them as silence, from an unset position, or crashed).
TEST (Sound, LeavesUndecodableImagesEmpty)
{
    const auto good = SampleFile().make();

    for (const auto& s : content::makeUndecodableSamples())
    {
        SCOPED_TRACE (s.name);
        std::unique_ptr<char[]> exact (new char[s.image.getSize()]);
        std::memcpy (exact.get(), s.image.getData(), s.image.getSize());

        Lyrn2Sound sound (0, 60);
        // Loads a good image first, so the undecodable one must empty a sound that was filled.
        sound.loadSample (&good);
        sound.loadSample (exact.get(), s.image.getSize());
        EXPECT_TRUE (sound.isEmpty());
        EXPECT_FALSE (sound.isLoading());
        // As with garbage bytes, the emptied sound still answers its root note.
        EXPECT_TRUE (sound.appliesToNote (60));
    }
}
