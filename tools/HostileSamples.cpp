/*
 * Builds WAV and AIFF file images in memory, byte by byte, each well formed enough to be read but
 * carrying one malformed text field, oversize chunk or odd count. Small helpers turn numbers and
 * strings into bytes, chunk wraps a body with an id, a size and a pad byte in either byte order,
 * and wav and aiff assemble a whole file around a fixed run of 16-bit frames and a loop.
 * makeHostileSamples pairs each image with its name and the loop points it carries, while
 * makeUndecodableSamples gives images that lack or misstate what decoding needs.
 */
#include "tools/HostileSamples.h"

#include <cstring>
#include <optional>

namespace content
{
namespace
{
enum class Order { little, big };

// Each value keeps only its low byte through the char cast, so table entries such as 0xef give one
// byte each.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock b;

    for (auto v : values)
    {
        const auto byte = (char) v;
        b.append (&byte, 1);
    }

    return b;
}

juce::MemoryBlock text (const char* s, size_t n)
{
    return juce::MemoryBlock (s, n);
}

juce::MemoryBlock join (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock b;

    for (const auto& p : parts)
        b.append (p.getData(), p.getSize());

    return b;
}

// Writes the low size bytes of v: 0x1234 in two bytes gives 12 34 big-endian and 34 12
// little-endian; higher bits are dropped.
juce::MemoryBlock number (juce::uint32 v, int size, Order order)
{
    juce::MemoryBlock b;

    for (int i = 0; i < size; ++i)
    {
        const auto shift = order == Order::little ? 8 * i : 8 * (size - 1 - i);
        const auto byte = (char) ((v >> shift) & 0xff);
        b.append (&byte, 1);
    }

    return b;
}

/** A chunk with its pad byte; declared, when given, is the size its header claims. */
juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, Order order,
                         std::optional<juce::uint32> declared = {})
{
    // A declared size is written in place of the real one and suppresses the pad byte, so the
    // false size is the chunk's only irregularity; a 3-byte body without one gives 8 header bytes,
    // 3 body bytes and a zero pad.
    auto b = join ({ text (id, 4), number (declared.value_or ((juce::uint32) body.getSize()), 4, order), body });

    if ((body.getSize() & 1) != 0 && ! declared.has_value())
        b.append ("", 1);

    return b;
}

juce::MemoryBlock frames (Order order)
{
    juce::MemoryBlock b;

    // Frame i holds i times hostileSampleStep, kept to its low 16 bits.
    for (int i = 0; i < hostileSampleLength; ++i)
        b.append (number ((juce::uint32) (i * hostileSampleStep), 2, order).getData(), 2);

    return b;
}

//==============================================================================
juce::MemoryBlock riffChunk (const char* id, const juce::MemoryBlock& body, std::optional<juce::uint32> declared = {})
{
    return chunk (id, body, Order::little, declared);
}

juce::MemoryBlock wav (const juce::MemoryBlock& beforeData, const juce::MemoryBlock& afterData = {}, juce::uint32 bits = 16)
{
    const auto le = Order::little;
    // PCM, one channel, 44100 Hz, 88200 bytes a second and 2 bytes a frame; only the bit depth
    // varies, which the 12-bit case uses while the frames stay 16-bit.
    const auto fmt = join ({ number (1, 2, le), number (1, 2, le), number (44100, 4, le), number (88200, 4, le),
                             number (2, 2, le), number (bits, 2, le) });
    // The smpl body opens with 28 zero bytes of header fields, then the loop count and one loop
    // from frame 0 to the last frame; the 32 bytes appended are the eight four-byte numbers.
    juce::MemoryBlock smpl (28, true);
    smpl.append (join ({ number (1, 4, le), number (0, 4, le),                                        // one loop
                         number (0, 4, le), number (1, 4, le), number (0, 4, le),                     // id, type, start
                         number ((juce::uint32) hostileSampleLength - 1, 4, le), number (0, 4, le), number (0, 4, le) })
                     .getData(), 32);

    // beforeData sits ahead of the data chunk and afterData behind it, so an oversize chunk placed
    // after can claim bytes past the end of the image.
    const auto body = join ({ text ("WAVE", 4), riffChunk ("fmt ", fmt), riffChunk ("smpl", smpl), beforeData,
                              riffChunk ("data", frames (le)), afterData });
    return join ({ text ("RIFF", 4), number ((juce::uint32) body.getSize(), 4, le), body });
}

juce::MemoryBlock info (const char* id, const juce::MemoryBlock& value)
{
    return riffChunk ("LIST", join ({ text ("INFO", 4), riffChunk (id, value) }));
}

juce::MemoryBlock adtl (const char* id, const juce::MemoryBlock& body)
{
    return riffChunk ("LIST", join ({ text ("adtl", 4), riffChunk (id, body) }));
}

//==============================================================================
juce::MemoryBlock iffChunk (const char* id, const juce::MemoryBlock& body, std::optional<juce::uint32> declared = {})
{
    return chunk (id, body, Order::big, declared);
}

juce::MemoryBlock pascal (const juce::MemoryBlock& name)
{
    // A count byte, the name, then a pad to an even total: a 10-byte name gives 11 bytes, padded
    // to 12.
    auto b = join ({ number ((juce::uint32) name.getSize(), 1, Order::big), name });

    if ((b.getSize() & 1) != 0)
        b.append ("", 1);

    return b;
}

juce::MemoryBlock markers (const juce::MemoryBlock& firstName, const juce::MemoryBlock& secondName, juce::uint32 count = 2)
{
    const auto be = Order::big;
    // count is written as given while the two markers follow regardless, at frames 100 and 300,
    // which the AIFF samples expect as their loop.
    return iffChunk ("MARK", join ({ number (count, 2, be),
                                     number (1, 2, be), number (100, 4, be), pascal (firstName),
                                     number (2, 2, be), number (300, 4, be), pascal (secondName) }));
}

juce::MemoryBlock commonChunk (juce::uint32 channels, juce::uint32 bits, juce::uint32 length = hostileSampleLength)
{
    const auto be = Order::big;
    // 44100 as an 80-bit extended number.
    return iffChunk ("COMM", join ({ number (channels, 2, be), number (length, 4, be), number (bits, 2, be),
                                     bytes ({ 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 }) }));
}

juce::MemoryBlock form (std::initializer_list<juce::MemoryBlock> chunks)
{
    const auto body = join ({ text ("AIFF", 4), join (chunks) });
    return join ({ text ("FORM", 4), number ((juce::uint32) body.getSize(), 4, Order::big), body });
}

juce::MemoryBlock aiff (const juce::MemoryBlock& beforeData, const juce::MemoryBlock& mark = markers (text ("Loop start", 10), text ("Loop end", 8)))
{
    const auto be = Order::big;
    // The six leading bytes are base note, detune, low and high note, low and high velocity; gain
    // 0 follows, then a sustain loop of play mode 1 from marker 1 to marker 2 and an all-zero
    // release loop.
    const auto inst = join ({ bytes ({ 60, 0, 0, 127, 1, 127 }), number (0, 2, be),
                              number (1, 2, be), number (1, 2, be), number (2, 2, be),   // sustain loop: markers 1 to 2
                              number (0, 2, be), number (0, 2, be), number (0, 2, be) });
    // Offset and block size are both 0, so the frames start right after them.
    const auto ssnd = join ({ number (0, 4, be), number (0, 4, be), frames (be) });

    return form ({ commonChunk (1, 16), mark, iffChunk ("INST", inst), beforeData, iffChunk ("SSND", ssnd) });
}

juce::MemoryBlock category (const char* tag)
{
    // Four bytes precede the tag's letters, which are written without a terminator, so a short tag
    // ends the chunk.
    return iffChunk ("cate", join ({ bytes ({ 0, 0, 0, 1 }), text (tag, std::strlen (tag)) }));
}
} // namespace

std::vector<HostileSample> makeHostileSamples()
{
    const auto le = Order::little;
    const auto be = Order::big;
    const int wholeEnd = hostileSampleLength;
    std::vector<HostileSample> samples;

    // WAV samples expect the loop to span the whole sample, AIFF ones to run from marker 1 at 100
    // to marker 2 at 300.
    auto addWav = [&] (const char* name, juce::MemoryBlock image) { samples.push_back ({ name, std::move (image), true, 0, wholeEnd }); };
    auto addAiff = [&] (const char* name, juce::MemoryBlock image) { samples.push_back ({ name, std::move (image), true, 100, 300 }); };

    // WAV: INFO values become text through createStringFromData.
    addWav ("WAV INFO value that is only a UTF-8 byte-order mark", wav (info ("INAM", bytes ({ 0xef, 0xbb, 0xbf }))));
    addWav ("WAV INFO value cut inside a character", wav (info ("INAM", text ("Caf\xc3", 4))));
    addWav ("WAV INFO value: a byte-order mark and half a character", wav (info ("ICMT", bytes ({ 0xef, 0xbb, 0xbf, 0xe2 }))));
    addWav ("WAV INFO value: UTF-16 mark with an odd count", wav (info ("INAM", bytes ({ 0xff, 0xfe, 0x41 }))));
    addWav ("WAV INFO value: big-endian UTF-16 with an odd count", wav (info ("IART", bytes ({ 0xfe, 0xff, 0x00, 0x41, 0x42 }))));
    addWav ("WAV INFO value of one lead byte", wav (info ("INAM", bytes ({ 0xc3 }))));

    // WAV: the other text chunks become text through MemoryBlock::toString.
    addWav ("WAV cue label cut inside a character", wav (adtl ("labl", join ({ number (1, 4, le), text ("Loop\xe2\x82", 6) }))));
    addWav ("WAV cue note cut inside a character", wav (adtl ("note", join ({ number (1, 4, le), text ("xy\xc3", 3) }))));
    // The 20 zero bytes fill the fixed fields of a labelled text entry ahead of its text.
    addWav ("WAV region text cut inside a character",
            wav (adtl ("ltxt", join ({ juce::MemoryBlock (20, true), text ("ab\xf0\x9f", 4) }))));
    addWav ("WAV loop info text cut inside a character", wav (riffChunk ("Trkn", text ("t\xe2", 2))));
    addWav ("WAV iXML cut inside a character", wav (riffChunk ("iXML", text ("<BWFXML>\xc3", 9))));
    addWav ("WAV axml cut inside a character", wav (riffChunk ("axml", text ("<x>\xe2\x82", 5))));
    // The 602 zero bytes fill the fixed fields of the broadcast chunk, so the text lands where the
    // coding history begins.
    addWav ("WAV broadcast coding history cut inside a character",
            wav (riffChunk ("bext", join ({ juce::MemoryBlock (602, true), text ("A\xf0\x9f\x98", 4) }))));
    // JUCE's cue list loop never ends on a list that runs past the image.
    addWav ("WAV cue list running past the image", wav ({}, riffChunk ("LIST", join ({ text ("adtl", 4), number (0, 4, le) }), 4096)));
    // The LIST claims 4096 bytes and sits after the data chunk, at the image's end; inside it an
    // INAM claims 64 bytes, of which two are present.
    addWav ("WAV INFO list running past the image", wav ({}, riffChunk ("LIST", join ({ text ("INFO", 4), text ("INAM", 4), number (64, 4, le), text ("\xef\xbb", 2) }), 4096)));

    // AIFF: category tags are checked three letters at a time.
    addAiff ("AIFF category tag of one letter", aiff (category ("A")));
    addAiff ("AIFF category tag of two letters", aiff (category ("Ab")));
    addAiff ("AIFF category tag of three letters", aiff (category ("Abc")));
    // A two-byte body, shorter than the four bytes that open a category chunk.
    addAiff ("AIFF category chunk shorter than its header", aiff (iffChunk ("cate", bytes ({ 0, 1 }))));

    // AIFF: marker names and comments become text through MemoryBlock::toString. The
    // markers carry the loop, so they must still be read.
    addAiff ("AIFF marker name cut inside a character",
             aiff ({}, markers (text ("Loop start\xe2\x82", 12), text ("Loop end", 8))));
    addAiff ("AIFF marker names that are only byte-order marks",
             aiff ({}, markers (bytes ({ 0xef, 0xbb, 0xbf }), bytes ({ 0xff, 0xfe }))));
    // JUCE turns every marker into text keys: 65535 of them took seconds.
    addAiff ("AIFF marker count of 65535", aiff ({}, markers (text ("Loop start", 10), text ("Loop end", 8), 65535)));
    addAiff ("AIFF comment cut inside a character",
             aiff (iffChunk ("COMT", join ({ number (1, 2, be), number (0, 4, be), number (1, 2, be), number (4, 2, be), text ("abc\xc3", 4) }))));
    addAiff ("AIFF text chunks JUCE passes over",
             aiff (join ({ iffChunk ("NAME", text ("\xef\xbb\xbf", 3)), iffChunk ("AUTH", text ("\xc3", 1)),
                           iffChunk ("(c) ", text ("\xe2\x82", 2)), iffChunk ("ANNO", bytes ({ 0xff, 0xfe, 0x41 })) })));

    return samples;
}

std::vector<HostileSample> makeUndecodableSamples()
{
    const auto be = Order::big;
    // Shared by the second and third images, which put it before the common chunk or give a frame
    // count of 0.
    const auto ssnd = iffChunk ("SSND", join ({ number (0, 4, be), number (0, 4, be), frames (be) }));

    // (An application chunk makes the image large enough for its frames.)
    return { { "AIFF without a sound data chunk", form ({ commonChunk (1, 16), iffChunk ("APPL", juce::MemoryBlock (1000, true)) }) },
             { "AIFF sound data before 4-bit frames", form ({ ssnd, commonChunk (1, 4) }) },
             { "AIFF with a negative channel count and no frames", form ({ commonChunk (0x8000, 16, 0), ssnd }) },
             { "WAV of 12-bit frames", wav ({}, {}, 12) } };
}
} // namespace content
