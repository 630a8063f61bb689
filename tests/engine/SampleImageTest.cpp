/*
 * Checks that samples loaded through Lyrn2Sound come out identical to what JUCE's AIFF and WAV
 * readers give when run directly on the same image bytes, and that SampleImage::readableCopy keeps
 * only a fixed set of chunks and no marker names. ourSamples builds the images from the installed
 * banks, from JUCE-written files and from two fixed sounds. decodeAsBefore and decodeNow each turn
 * an image into a Decoded, and difference names the first field where the two disagree. The
 * damaged-image test mutates a few seeds with a fixed-seed Random. It skips images that
 * oldWayStalls flags, and it excuses differences that convertible or reachesSoundData account for.
 */
#include "engine/Lyrn2Sound.h"
#include "engine/SampleImage.h"

#include "tools/ContentGenerator.h"
#include "tools/HostileSamples.h"
#include "tools/SampleFiles.h"
#include "tools/SampleSynth.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>

namespace
{
/** A sample as the voices get it. */
struct Decoded
{
    // While false the other fields keep their defaults, and difference compares nothing past this
    // flag.
    bool loaded = false;
    // Only decodeAsBefore sets this; decodeNow leaves it 0, so convertible is only ever asked
    // about the direct decode's sample size.
    unsigned int bitsPerSample = 0;
    Lyrn2Sound::SampleInfo info;
    Lyrn2Sound::LoopInfo loop;
    juce::AudioBuffer<float> audio;
};

/** The sound's decoding before the rebuilt copy: JUCE's readers on the image
    itself. Given our own images, whose text JUCE reads within its chunks, and,
    outside AddressSanitizer, damaged copies of them; never the hostile ones. */
Decoded decodeAsBefore (const juce::MemoryBlock& image)
{
    Decoded d;
    // Both readers are told not to delete the stream when they fail, so it stays owned here until
    // a reader accepts it and takes it over.
    auto* stream = new juce::MemoryInputStream (image, false);
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (auto* aiff = juce::AiffAudioFormat().createReaderFor (stream, false))
    {
        reader.reset (aiff);
    }
    else
    {
        // A failed AIFF attempt may have consumed bytes, so the WAV reader must start again from
        // the first byte.
        stream->setPosition (0);
        reader.reset (juce::WavAudioFormat().createReaderFor (stream, false));
    }

    // Neither reader took the stream, so it is still ours to delete.
    if (reader == nullptr)
    {
        delete stream;
        return d;
    }

    // A negative length clamps to 0, so the unsigned comparisons below cannot wrap it into a huge
    // count.
    const auto frames = (juce::uint64) juce::jmax ((juce::int64) 0, reader->lengthInSamples);

    // Rejects anything the int fields cannot hold; the negated comparison also rejects a NaN rate.
    // The last test needs at least one image byte per channel per frame: 1000 stereo frames need
    // 2000 bytes, and zero frames count as one.
    if (reader->numChannels < 1 || reader->lengthInSamples < 0 || ! (reader->sampleRate >= 1.0)
        || reader->sampleRate > (double) std::numeric_limits<int>::max()
        || frames > (juce::uint64) std::numeric_limits<int>::max()
        || juce::jmax (frames, (juce::uint64) 1) * reader->numChannels > image.getSize())
        return d;

    d.loaded = true;
    d.bitsPerSample = reader->bitsPerSample;
    d.info.numChannels = (int) reader->numChannels;
    d.info.length = (int) reader->lengthInSamples;
    d.info.sampleRate = (int) reader->sampleRate;
    d.info.stereo = d.info.numChannels == 2;
    // Cleared first, so frames the reader cannot supply stay zero instead of holding whatever the
    // buffer contained.
    d.audio.setSize (d.info.numChannels, d.info.length);
    d.audio.clear();
    reader->read (&d.audio, 0, d.info.length, 0, true, true);
    // The loop comes from the reader's metadata and is bounded by the sample's length.
    d.loop = Lyrn2Sound::readLoopPoints (reader->metadataValues, d.info.length);
    return d;
}

Decoded decodeNow (const void* data, size_t size)
{
    Decoded d;
    Lyrn2Sound sound (0, 60);
    sound.loadSample (data, size);
    ReferenceCountedBuffer::Ptr sample;
    // The sample is expected to be ready as soon as loadSample returns; the sound should report it
    // is still loading only when given no bytes.
    EXPECT_TRUE (sound.tryAcquire (sample, d.info, d.loop));
    EXPECT_EQ (sound.isLoading(), size == 0);

    // A failed load leaves sample null, and the result then stays unloaded.
    if (sample != nullptr)
    {
        d.loaded = true;
        d.audio.makeCopyOf (sample->getAudioSampleBuffer());
    }

    return d;
}

Decoded decodeNow (const juce::MemoryBlock& image)
{
    // Exactly the image's bytes, each in its own block, as the bank hands them over.
    std::unique_ptr<char[]> exact (new char[juce::jmax ((size_t) 1, image.getSize())]);
    std::memcpy (exact.get(), image.getData(), image.getSize());
    return decodeNow (exact.get(), image.getSize());
}

/** Empty when both are the same sample, else what differs. */
std::string difference (const Decoded& before, const Decoded& now)
{
    // Checks run from coarse to fine, and only the first difference is reported; the damaged test
    // uses that text as a key to count how often each kind occurs.
    if (before.loaded != now.loaded)
        return before.loaded ? "no longer loads" : "loads now";

    if (! before.loaded)
        return {};

    if (before.info.numChannels != now.info.numChannels || before.info.length != now.info.length
        || before.info.sampleRate != now.info.sampleRate || before.info.stereo != now.info.stereo)
        return "sample record differs";

    if (before.loop.looping != now.loop.looping || before.loop.start != now.loop.start || before.loop.end != now.loop.end)
        return "loop differs: " + std::to_string (before.loop.start) + "-" + std::to_string (before.loop.end) + " against "
             + std::to_string (now.loop.start) + "-" + std::to_string (now.loop.end);

    // Channel counts and lengths already match here. Comparing bytes makes the test bit-exact, so
    // even a NaN or a negative zero must match exactly.
    for (int c = 0; c < before.audio.getNumChannels(); ++c)
        if (std::memcmp (before.audio.getReadPointer (c), now.audio.getReadPointer (c),
                         sizeof (float) * (size_t) before.audio.getNumSamples()) != 0)
            return "frames differ";

    return {};
}

bool convertible (unsigned int bits)
{
    // The sample sizes that JUCE's readers convert; a direct decode with any other size is allowed
    // to fail on the sound's side.
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

/** Whether JUCE's AIFF reader comes to a sound data chunk: the chunk walk of its
    constructor, without what it reads inside the chunks. WAV files: true. */
bool reachesSoundData (const juce::MemoryBlock& image)
{
    juce::MemoryInputStream in (image, false);

    // "FORM" read as a little-endian int matches the raw bytes in file order; anything else is
    // treated as WAV.
    if (in.readInt() != (int) juce::ByteOrder::littleEndianInt ("FORM"))
        return true;

    const auto formLength = in.readIntBigEndian();
    // The form length counts from just after its own field, and the next read skips the form type.
    const auto end = in.getPosition() + formLength;
    in.readInt();
    bool gotVer = false, gotType = false;
    auto is = [] (int type, const char* name) { return type == (int) juce::ByteOrder::littleEndianInt (name); };

    // Walks chunk headers only. SSND ends the walk with success; a bad FVER version fails it. An
    // unlisted chunk fails it once both FVER and COMM have been seen, or once the stream is
    // exhausted.
    while (in.getPosition() < end)
    {
        const auto type = in.readInt();
        const auto length = (juce::uint32) in.readIntBigEndian();
        const auto chunkEnd = in.getPosition() + length;

        if (is (type, "SSND"))
            return true;

        if (is (type, "FVER"))
        {
            gotVer = true;
            const auto version = (juce::uint32) in.readIntBigEndian();

            // Only these two version values let the walk go on.
            if (version != 0 && version != 0xa2805140u)
                return false;
        }
        else if (is (type, "COMM"))
            gotType = true;
        else if (! is (type, "MARK") && ! is (type, "COMT") && ! is (type, "INST") && ! is (type, "basc") && ! is (type, "cate")
                 && ((gotVer && gotType) || in.isExhausted()))
            return false;

        // The next chunk starts at an even position: a chunk starting at 12 with length 5 ends at
        // 25, so the walk resumes at 26.
        in.setPosition (chunkEnd + (chunkEnd & 1));
    }

    // The declared form ended without an SSND chunk.
    return false;
}

/** A chunk that JUCE's reader allocates at its declared size, or walks until
    its end, and that claims more than the image holds: the old way takes
    minutes over such an image (or never ends), so it is not compared. */
bool oldWayStalls (const juce::MemoryBlock& image)
{
    const auto* b = static_cast<const juce::uint8*> (image.getData());
    const bool aiff = image.getSize() >= 4 && std::memcmp (b, "FORM", 4) == 0;

    // Chunks start after the 12-byte RIFF or FORM header; sizes are read big-endian for AIFF and
    // little-endian otherwise.
    for (size_t at = 12; at + 8 <= image.getSize();)
    {
        const juce::String id (juce::CharPointer_ASCII (reinterpret_cast<const char*> (b + at)), 4);
        const auto size = aiff ? juce::ByteOrder::bigEndianInt (b + at + 4) : juce::ByteOrder::littleEndianInt (b + at + 4);

        // Only the listed chunk types count: a 500-byte image holding an "smpl" chunk that claims
        // 4096 bytes returns true.
        if (size > image.getSize() && juce::StringArray { "smpl", "cue ", "bext", "inst", "INST", "LIST" }.contains (id))
            return true;

        // An oversized chunk of another type pushes the position past the end, which simply ends
        // the walk.
        at += 8 + (size_t) size + (size & 1);
    }

    return false;
}

std::vector<std::pair<juce::String, juce::MemoryBlock>> ourSamples()
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> samples;

    // Every note of every bank we install (with shorter loops).
    for (const auto& archive : content::ContentGenerator::standardArchives())
        for (const auto& bank : archive.banks)
            for (int note = 48; note <= 96; ++note)
            {
                content::SampleSynth::Settings settings;
                settings.timbre = bank.timbre;
                settings.format = bank.format;
                settings.stereo = bank.stereo;
                settings.loopSeconds = 0.2;
                samples.push_back ({ bank.samplePrefix + " " + juce::String (note), content::SampleSynth::renderNote (settings, note) });
            }

    // Every sample size JUCE's writers make, with and without a loop.
    for (auto format : { lyrn::SampleFile::Format::aiff, lyrn::SampleFile::Format::wav })
        for (int bits : { 8, 16, 24, 32 })
            for (int channels : { 1, 2 })
                for (int loopType : { -1, 0, 1 })
                {
                    if (bits == 32 && format == lyrn::SampleFile::Format::aiff)
                        continue; // JUCE's AIFF writer has no 32-bit samples

                    lyrn::SampleFile file;
                    file.format = format;
                    file.bitsPerSample = bits;
                    file.numChannels = channels;
                    file.length = 777;
                    file.loopType = loopType;
                    file.loopStart = 100;
                    file.loopEnd = 700;
                    // A sine kept within ±0.9, offset by one radian per channel so that swapped
                    // channels would show up as different frames.
                    file.value = [] (int c, int i) { return std::sin (0.01f * (float) i + (float) c) * 0.9f; };
                    samples.push_back ({ juce::String (format == lyrn::SampleFile::Format::aiff ? "AIFF " : "WAV ") + juce::String (bits)
                                             + " bits " + juce::String (channels) + " ch loop " + juce::String (loopType),
                                         file.make() });
                }

    samples.push_back ({ "tone", lyrn::makeTone (60) });
    samples.push_back ({ "constant loop", lyrn::makeConstantLoop (0.5f) });
    return samples;
}
} // namespace

TEST (SampleImage, OurSamplesDecodeAsBefore)
{
    int compared = 0;

    for (const auto& [name, image] : ourSamples())
    {
        SCOPED_TRACE (name);
        const auto before = decodeAsBefore (image);
        // Every one of these images must load directly; otherwise an agreement with decodeNow
        // would prove nothing.
        ASSERT_TRUE (before.loaded);
        EXPECT_EQ (difference (before, decodeNow (image)), "");
        ++compared;
    }

    // More than five banks of 49 notes must have been compared, so a content generator that yields
    // little fails here.
    EXPECT_GT (compared, 5 * 49);
}

/** The copy holds none of the chunks that become text, and no marker name. */
TEST (SampleImage, CopiesHoldNoText)
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> images;

    for (auto& s : content::makeHostileSamples())
        images.push_back ({ s.name, s.image });

    for (auto& s : ourSamples())
        images.push_back (s);

    for (const auto& [name, image] : images)
    {
        SCOPED_TRACE (name);
        const auto copy = SampleImage::readableCopy (image.getData(), image.getSize());
        // More than 12 bytes means the copy holds at least the file header and the start of a
        // chunk.
        ASSERT_GT (copy.getSize(), 12u);
        const auto* b = static_cast<const juce::uint8*> (copy.getData());
        const bool aiff = std::memcmp (b, "FORM", 4) == 0;
        const juce::StringArray allowed = aiff ? juce::StringArray { "COMM", "INST", "MARK", "SSND" }
                                               : juce::StringArray { "fmt ", "smpl", "data" };
        const auto header = aiff ? juce::ByteOrder::bigEndianInt (b + 4) : juce::ByteOrder::littleEndianInt (b + 4);
        // The header's total length plus its 8 bytes of id and size must equal the copy's size
        // exactly.
        EXPECT_EQ ((size_t) header + 8, copy.getSize());

        for (size_t at = 12; at + 8 <= copy.getSize();)
        {
            const juce::String id (juce::CharPointer_ASCII (reinterpret_cast<const char*> (b + at)), 4);
            const auto size = aiff ? juce::ByteOrder::bigEndianInt (b + at + 4) : juce::ByteOrder::littleEndianInt (b + at + 4);
            EXPECT_TRUE (allowed.contains (id)) << id;

            if (id == "MARK")
            {
                // Markers start after the 2-byte count at offset 10. With an empty name each one
                // is an id, a 4-byte position, a zero length byte and a pad byte, 8 bytes in all,
                // so byte 6 of each is its name's length.
                for (size_t m = 0, count = juce::ByteOrder::bigEndianShort (b + at + 8); m < count; ++m)
                    EXPECT_EQ (b[at + 10 + 8 * m + 6], 0) << "a marker keeps its name";
            }

            at += 8 + (size_t) size + (size & 1);
        }
    }
}

// A thousand damaged copies of our samples decode as they did (headers, sizes,
// chunks added, moved, cut short). Not under AddressSanitizer: the old way reads
// past some of them, which is what the copy is for.
TEST (SampleImage, DamagedSamplesDecodeAsBefore)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "decoding the old way reads past damaged images";
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
    GTEST_SKIP() << "decoding the old way reads past damaged images";
 #endif
#endif

    // Nine seeds: seven JUCE-written files of 64 frames, stereo only at 24 bits, plus two short
    // synthesised notes.
    std::vector<juce::MemoryBlock> seeds;

    for (auto format : { lyrn::SampleFile::Format::aiff, lyrn::SampleFile::Format::wav })
        for (int bits : { 8, 16, 24, 32 })
        {
            if (bits == 32 && format == lyrn::SampleFile::Format::aiff)
                continue;

            lyrn::SampleFile file;
            file.format = format;
            file.bitsPerSample = bits;
            file.numChannels = bits == 24 ? 2 : 1;
            file.length = 64;
            file.loopType = 1;
            file.loopStart = 10;
            file.loopEnd = 50;
            seeds.push_back (file.make());
        }

    for (auto format : { content::SampleSynth::Format::aiff, content::SampleSynth::Format::wav })
    {
        content::SampleSynth::Settings settings;
        settings.format = format;
        settings.sampleRate = 4000.0;
        settings.loopSeconds = 0.02;
        seeds.push_back (content::SampleSynth::renderNote (settings, 84));
    }

    const char* const chunkNames[] { "COMM", "SSND", "MARK", "INST", "FVER", "basc", "JUNK", "fmt ", "data", "smpl",
                                     "cue ", "acid", "inst", "fact", "ds64", "\0\0\0\0" };
    // A fixed seed makes every run mutate the same images, so a failing round number can be
    // replayed.
    juce::Random random (55);
    int loaded = 0, compared = 0;
    std::map<std::string, int> differences;

    for (int round = 0; round < 1000; ++round)
    {
        // A copy of the seed, so mutations never build up in the seeds themselves.
        auto image = seeds[(size_t) random.nextInt ((int) seeds.size())];
        const auto bigEndian = std::memcmp (image.getData(), "FORM", 4) == 0;

        for (int m = 1 + random.nextInt (3); --m >= 0;)
        {
            auto* p = static_cast<juce::uint8*> (image.getData());
            const auto size = (int) image.getSize();
            // Byte mutations stay within the first 160 bytes, where the headers are.
            const auto headerBytes = juce::jmin (size, 160);

            switch (random.nextInt (6))
            {
                case 0: // a byte of the headers
                    p[random.nextInt (headerBytes)] = (juce::uint8) random.nextInt (256);
                    break;

                case 1: // a number of the headers
                {
                    const auto at = random.nextInt (juce::jmax (1, headerBytes - 4));
                    // (Sizes of gigabytes would only time JUCE's allocations of them.)
                    const juce::uint32 values[] { 0, 1, 2, 3, 17, 18, 22, 40, (juce::uint32) size - 8, (juce::uint32) size + 8,
                                                  (juce::uint32) size * 2, (juce::uint32) random.nextInt (1 << 20) };
                    const auto v = values[random.nextInt ((int) std::size (values))];

                    for (int i = 0; i < 4 && at + i < size; ++i)
                        p[at + i] = (juce::uint8) (bigEndian ? v >> (24 - 8 * i) : v >> (8 * i));
                    break;
                }

                case 2: // cut short
                    image.setSize ((size_t) random.nextInt (size + 1));
                    break;

                case 3: // a chunk added after the file header
                {
                    juce::MemoryOutputStream chunk;
                    chunk.write (chunkNames[random.nextInt ((int) std::size (chunkNames))], 4);
                    const auto length = random.nextInt (48);
                    bigEndian ? chunk.writeIntBigEndian (length) : chunk.writeInt (length);

                    for (int i = 0; i < length + (length & 1); ++i)
                        chunk.writeByte ((char) (random.nextBool() ? 0 : random.nextInt (256)));

                    // The new chunk goes right after the 12-byte header, padded to an even length;
                    // the header's total length is not updated, which is part of the damage.
                    juce::MemoryBlock grown (image.getData(), (size_t) juce::jmin (size, 12));
                    grown.append (chunk.getData(), chunk.getDataSize());

                    if (size > 12)
                        grown.append (p + 12, (size_t) size - 12);

                    image = grown;
                    break;
                }

                case 4: // the first bytes repeated at the end
                    image.append (p, (size_t) random.nextInt (juce::jmin (size, 64) + 1));
                    break;

                default: // a sample size or a channel count
                    // Plants plausible sample sizes (0 to 32 in steps of 8) or channel counts (0
                    // to 3) at random header positions.
                    p[random.nextInt (headerBytes)] = (juce::uint8) (random.nextBool() ? 8 * random.nextInt (5) : random.nextInt (4));
                    break;
            }
        }

        // The loader runs on every image, even one that is then skipped, so it must also come
        // through stalling images.
        const auto now = decodeNow (image);

        if (oldWayStalls (image))
            continue;

        const auto before = decodeAsBefore (image);
        loaded += before.loaded ? 1 : 0;
        ++compared;
        const auto diff = difference (before, now);

        if (! diff.empty())
        {
            // Samples that the sound played as silence, or from a position JUCE
            // never set, now leave it empty: a sample size JUCE cannot convert, or
            // an AIFF file whose sound data chunk its reader never reaches.
            const bool undecodable = before.loaded && ! now.loaded
                                     && (! convertible (before.bitsPerSample) || ! reachesSoundData (image));

            if (! undecodable)
                ADD_FAILURE() << "round " << round << ": " << diff;

            // Excused differences are counted too and are printed below as a summary.
            ++differences[diff];
        }
    }

    for (const auto& [what, count] : differences)
        std::cout << what << ": " << count << "\n";

    // At least 900 of the 1000 rounds must be compared and more than 350 must load directly, so
    // the comparison is not mostly between two failures.
    EXPECT_GT (compared, 900);
    EXPECT_GT (loaded, 350);
}
