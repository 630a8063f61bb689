#include "engine/SampleImage.h"

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

// Each walk below follows the chunk loop of JUCE 7's AiffAudioFormatReader or
// WavAudioFormatReader constructor step by step (the same reads, the same
// stops, the same position moves), so that what it keeps is what that reader
// would have ended up with. Where that reader decides something from a chunk,
// the comment names the chunk.
namespace sample_image_detail
{
using juce::int64;
using juce::uint16;
using juce::uint32;
using juce::uint64;
using juce::uint8;

constexpr uint32 fourCC (const char (&name)[5]) noexcept
{
    return (uint32) (uint8) name[0] | ((uint32) (uint8) name[1] << 8) | ((uint32) (uint8) name[2] << 16)
         | ((uint32) (uint8) name[3] << 24);
}

/** Reads as juce::MemoryInputStream does: a read stops at the end of the image,
    a number that is not there whole reads as 0, positions are clamped to it. */
class Cursor
{
public:
    Cursor (const void* d, size_t n) noexcept : data (static_cast<const uint8*> (d)), size (n) {}

    int64 getPosition() const noexcept   { return (int64) position; }
    bool isExhausted() const noexcept    { return position >= size; }
    void setPosition (int64 p) noexcept  { position = (size_t) juce::jlimit ((int64) 0, (int64) size, p); }
    void skip (int64 n) noexcept         { if (n > 0) setPosition (getPosition() + n); }

    size_t read (void* dest, size_t n) noexcept
    {
        const auto count = juce::jmin (n, size - position);

        if (count > 0)
            std::memcpy (dest, data + position, count);

        position += count;
        return count;
    }

    void pass (size_t n) noexcept { position += juce::jmin (n, size - position); }

    uint8 byte() noexcept                { uint8 b = 0; read (&b, 1); return b; }
    uint16 le16() noexcept               { uint8 b[2]; return read (b, 2) == 2 ? juce::ByteOrder::littleEndianShort (b) : 0; }
    uint16 be16() noexcept               { uint8 b[2]; return read (b, 2) == 2 ? juce::ByteOrder::bigEndianShort (b) : 0; }
    uint32 le32() noexcept               { uint8 b[4]; return read (b, 4) == 4 ? juce::ByteOrder::littleEndianInt (b) : 0; }
    uint32 be32() noexcept               { uint8 b[4]; return read (b, 4) == 4 ? juce::ByteOrder::bigEndianInt (b) : 0; }
    uint64 le64() noexcept               { uint8 b[8]; return read (b, 8) == 8 ? juce::ByteOrder::littleEndianInt64 (b) : 0; }

    /** The bytes a reader positioned at start would read for count bytes. */
    std::pair<const uint8*, size_t> span (int64 start, int64 count) const noexcept
    {
        const auto from = (size_t) juce::jlimit ((int64) 0, (int64) size, start);
        const auto available = (int64) (size - from);
        return { data + from, (size_t) juce::jlimit ((int64) 0, available, count) };
    }

private:
    const uint8* const data;
    const size_t size;
    size_t position = 0;
};

int64 addClamped (int64 a, int64 b) noexcept
{
    return b > std::numeric_limits<int64>::max() - a ? std::numeric_limits<int64>::max() : a + b;
}

bool isConvertibleSampleSize (uint32 bits) noexcept
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

//==============================================================================
class Writer
{
public:
    explicit Writer (juce::MemoryBlock& b) : out (b, false) {}

    void tag (uint32 t)            { out.writeInt ((int) t); } // four characters, in file order
    void be16 (uint32 v)           { out.writeShortBigEndian ((short) (uint16) v); }
    void be32 (uint32 v)           { out.writeIntBigEndian ((int) v); }
    void le16 (uint32 v)           { out.writeShort ((short) (uint16) v); }
    void le32 (uint32 v)           { out.writeInt ((int) v); }
    void bytes (const void* d, size_t n) { if (n > 0) out.write (d, n); }
    void zeros (size_t n)          { out.writeRepeatedByte (0, n); }
    size_t size() const            { return out.getDataSize(); }
    void flush()                   { out.flush(); }

private:
    juce::MemoryOutputStream out;
};

//==============================================================================
struct Cue
{
    uint16 identifier = 0;
    uint32 offset = 0;
};

juce::MemoryBlock rebuildAiff (Cursor& in)
{
    if (in.le32() != fourCC ("FORM"))
        return {};

    const auto formLength = (int) in.be32(); // signed, as JUCE reads it
    const auto end = in.getPosition() + formLength;
    const auto formType = in.le32();

    if (formType != fourCC ("AIFF") && formType != fourCC ("AIFC"))
        return {};

    bool hasGotVer = false, hasGotData = false, hasGotType = false;
    uint32 numChannels = 0, bitsPerSample = 0;
    int64 lengthInSamples = 0, dataChunkStart = 0;
    int bytesPerFrame = 0, sampleRate = 0;
    uint8 rateBytes[10] {};
    bool littleEndian = false, floatData = false;
    std::vector<Cue> cues;                        // MARK: the first chunk to give an index wins
    std::optional<std::array<uint8, 20>> inst;   // INST: the first one wins

    while (in.getPosition() < end)
    {
        const auto type = in.le32();
        const auto length = in.be32();
        const auto chunkEnd = in.getPosition() + (int64) length;

        if (type == fourCC ("FVER"))
        {
            hasGotVer = true;
            const auto version = in.be32();

            if (version != 0 && version != 0xa2805140u)
                break;
        }
        else if (type == fourCC ("COMM"))
        {
            hasGotType = true;
            numChannels = (uint32) (int) (juce::int16) in.be16();
            lengthInSamples = (int) in.be32();
            bitsPerSample = (uint32) (int) (juce::int16) in.be16();
            bytesPerFrame = (int) ((numChannels * bitsPerSample) >> 3);

            uint8 rate[10] {}; // JUCE leaves what the image lacks unset
            in.read (rate, sizeof (rate));
            const int byte0 = rate[0];

            if ((byte0 & 0x80) != 0 || byte0 <= 0x3f || byte0 > 0x40 || (byte0 == 0x40 && rate[1] > 0x1c))
                break;

            auto rateValue = juce::ByteOrder::bigEndianInt (rate + 2);
            rateValue >>= (16414 - juce::ByteOrder::bigEndianShort (rate));
            sampleRate = (int) rateValue;
            std::memcpy (rateBytes, rate, sizeof (rate));

            if (length <= 18)
            {
                littleEndian = false;
            }
            else
            {
                const auto compression = in.le32();

                if (compression == fourCC ("NONE") || compression == fourCC ("twos"))
                {
                    littleEndian = false;
                }
                else if (compression == fourCC ("sowt"))
                {
                    littleEndian = true;
                }
                else if (compression == fourCC ("fl32") || compression == fourCC ("FL32"))
                {
                    littleEndian = false;
                    floatData = true;
                }
                else
                {
                    sampleRate = 0;
                    break;
                }
            }
        }
        else if (type == fourCC ("SSND"))
        {
            hasGotData = true;
            const auto offset = (int) in.be32();
            dataChunkStart = in.getPosition() + 4 + offset;
            lengthInSamples = bytesPerFrame > 0 ? juce::jmin (lengthInSamples, (int64) length / bytesPerFrame) : 0;
        }
        else if (type == fourCC ("MARK"))
        {
            const uint32 count = in.be16();

            // Earlier chunks named the markers this one would name first.
            for (uint32 i = 0; i < count && cues.size() < count; ++i)
            {
                if (in.isExhausted())
                {
                    // Every number past the end reads as 0.
                    while (cues.size() < count)
                        cues.push_back ({});

                    break;
                }

                Cue cue;
                cue.identifier = in.be16();
                cue.offset = in.be32();
                const auto nameLength = in.byte();
                in.pass (nameLength);

                if ((nameLength & 1) == 0)
                    in.byte();

                if (i >= cues.size())
                    cues.push_back (cue);
            }
        }
        else if (type == fourCC ("INST"))
        {
            if (! inst.has_value())
            {
                std::array<uint8, 20> values {}; // zeroed past what the chunk holds, as JUCE's block
                const auto wanted = (int) length;

                if (wanted > 0)
                    in.read (values.data(), juce::jmin (values.size(), (size_t) wanted));

                inst = values;
            }
        }
        else if (type == fourCC ("COMT") || type == fourCC ("basc") || type == fourCC ("cate"))
        {
            // Comments, tempo and categories: JUCE reads them and goes on; nothing here uses them.
        }
        else if ((hasGotVer && hasGotData && hasGotType) || chunkEnd < in.getPosition() || in.isExhausted())
        {
            break;
        }

        in.setPosition (chunkEnd + (chunkEnd & 1));
    }

    // JUCE's own refusal, then what it would open but not decode: no sound data
    // (it would read from an unset position), a sample size it cannot convert,
    // a channel count from a negative field.
    if (sampleRate <= 0 || numChannels == 0 || ! hasGotData || numChannels > 32767
        || ! isConvertibleSampleSize (bitsPerSample) || lengthInSamples < 0)
        return {};

    const auto dataBytes = lengthInSamples * bytesPerFrame;

    if (dataBytes + 8 > (int64) std::numeric_limits<uint32>::max())
        return {};

    const auto [data, available] = in.span (dataChunkStart, dataBytes);

    // The loop record looks markers up by index (identifier N is marker N - 1),
    // and only the two the sustain loop names: the copy holds those two as
    // markers 1 and 2, however many the image has (JUCE turns every marker into
    // text keys, which for 65535 of them takes seconds).
    std::vector<Cue> loopMarkers;

    if (inst.has_value() && juce::ByteOrder::bigEndianShort (inst->data() + 8) != 0)
    {
        const int startIndex = juce::ByteOrder::bigEndianShort (inst->data() + 10) - 1;
        const int endIndex = juce::ByteOrder::bigEndianShort (inst->data() + 12) - 1;
        auto exists = [&cues] (int index) { return index >= 0 && index < (int) cues.size(); };
        uint16 startId = 0, endId = 0; // names no marker: no loop points

        if (exists (startIndex) && exists (endIndex))
        {
            loopMarkers.push_back (cues[(size_t) startIndex]);
            startId = 1;
            endId = 1;

            if (endIndex != startIndex)
            {
                loopMarkers.push_back (cues[(size_t) endIndex]);
                endId = 2;
            }
        }

        (*inst)[10] = (uint8) (startId >> 8);
        (*inst)[11] = (uint8) startId;
        (*inst)[12] = (uint8) (endId >> 8);
        (*inst)[13] = (uint8) endId;
    }

    juce::MemoryBlock result;

    {
        Writer w (result);
        w.tag (fourCC ("FORM"));
        w.be32 (0); // set below
        w.tag (formType);

        auto writeComm = [&] (std::optional<uint32> compression)
        {
            w.tag (fourCC ("COMM"));
            w.be32 (compression.has_value() ? 22 : 18);
            w.be16 (numChannels);
            w.be32 ((uint32) lengthInSamples);
            w.be16 (bitsPerSample);
            w.bytes (rateBytes, sizeof (rateBytes));

            if (compression.has_value())
                w.tag (*compression);
        };

        // The float flag outlives the chunk that set it: a little-endian float
        // file needs both.
        if (floatData)
            writeComm (fourCC ("fl32"));

        if (littleEndian)
            writeComm (fourCC ("sowt"));
        else if (! floatData)
            writeComm ({});

        if (inst.has_value())
        {
            w.tag (fourCC ("INST"));
            w.be32 ((uint32) inst->size());
            w.bytes (inst->data(), inst->size());
        }

        if (! loopMarkers.empty())
        {
            w.tag (fourCC ("MARK"));
            w.be32 (2 + 8 * (uint32) loopMarkers.size());
            w.be16 ((uint32) loopMarkers.size());

            for (const auto& cue : loopMarkers)
            {
                w.be16 (cue.identifier);
                w.be32 (cue.offset);
                w.zeros (2); // an empty name and its pad byte
            }
        }

        // Last: what the image lacks of it reads as silence, as it did.
        w.tag (fourCC ("SSND"));
        w.be32 ((uint32) (dataBytes + 8));
        w.zeros (8); // offset and block size
        w.bytes (data, available);
        w.flush();
    }

    const auto formSize = (uint32) (result.getSize() - 8);
    auto* header = static_cast<uint8*> (result.getData());
    header[4] = (uint8) (formSize >> 24);
    header[5] = (uint8) (formSize >> 16);
    header[6] = (uint8) (formSize >> 8);
    header[7] = (uint8) formSize;
    return result;
}

//==============================================================================
struct SubFormat
{
    uint32 data1 = 0;
    uint16 data2 = 0, data3 = 0;
    std::array<uint8, 8> data4 {};

    bool operator== (const SubFormat& o) const noexcept
    {
        return data1 == o.data1 && data2 == o.data2 && data3 == o.data3 && data4 == o.data4;
    }
};

const SubFormat pcmFormat       { 0x00000001, 0x0000, 0x0010, { 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 } };
const SubFormat ieeeFloatFormat { 0x00000003, 0x0000, 0x0010, { 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 } };
const SubFormat ambisonicFormat { 0x00000001, 0x0721, 0x11d3, { 0x86, 0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00 } };

bool isOggVorbisFormat (uint16 format) noexcept
{
    return format == 0x674f || format == 0x6750 || format == 0x6751
        || format == 0x676f || format == 0x6770 || format == 0x6771;
}

juce::MemoryBlock rebuildWav (Cursor& in)
{
    uint64 end = 0;
    int64 dataLength = 0;
    bool isRF64 = false;
    const auto first = in.le32();

    if (first == fourCC ("RF64"))
    {
        in.skip (4); // the size is -1
        isRF64 = true;
    }
    else if (first == fourCC ("RIFF"))
    {
        const auto len = (uint64) in.le32();
        end = len + (uint64) in.getPosition();
    }
    else
    {
        return {};
    }

    const auto startOfRiffChunk = in.getPosition();

    if (in.le32() != fourCC ("WAVE"))
        return {};

    if (isRF64 && in.le32() == fourCC ("ds64"))
    {
        const auto length = in.le32();

        if (length < 28)
            return {};

        const auto chunkEnd = in.getPosition() + length + (length & 1);
        end = in.le64() + (uint64) startOfRiffChunk;
        dataLength = (int64) in.le64();
        in.setPosition (chunkEnd);
    }

    uint32 numChannels = 0, bitsPerSample = 0;
    int sampleRate = 0, bytesPerFrame = 0;
    int64 lengthInSamples = 0, dataChunkStart = 0;
    bool floatData = false;
    std::optional<std::array<uint8, 24>> firstLoop; // smpl: the last chunk that holds loop 0 wins

    while ((uint64) in.getPosition() < end && ! in.isExhausted())
    {
        const auto type = in.le32();
        const auto length = in.le32();
        auto chunkEnd = in.getPosition() + length + (length & 1);

        if (type == fourCC ("fmt "))
        {
            const auto format = in.le16();
            numChannels = (uint32) (int) (juce::int16) in.le16();
            sampleRate = (int) in.le32();
            const auto bytesPerSec = (int) in.le32();
            in.skip (2);
            bitsPerSample = (uint32) (int) (juce::int16) in.le16();

            if (bitsPerSample > 64 && sampleRate != 0)
            {
                bytesPerFrame = (int) ((int64) bytesPerSec / sampleRate);

                if (numChannels != 0)
                    bitsPerSample = 8 * (uint32) bytesPerFrame / numChannels;
            }
            else
            {
                bytesPerFrame = (int) (numChannels * bitsPerSample / 8);
            }

            if (format == 3)
            {
                floatData = true;
            }
            else if (format == 0xfffe)
            {
                if (length < 40)
                {
                    bytesPerFrame = 0;
                }
                else
                {
                    in.skip (4);
                    in.le32(); // channel mask

                    SubFormat subFormat;
                    subFormat.data1 = in.le32();
                    subFormat.data2 = in.le16();
                    subFormat.data3 = in.le16();
                    in.read (subFormat.data4.data(), subFormat.data4.size());

                    if (subFormat == ieeeFloatFormat)
                        floatData = true;
                    else if (! (subFormat == pcmFormat) && ! (subFormat == ambisonicFormat))
                        bytesPerFrame = 0;
                }
            }
            else if (isOggVorbisFormat (format))
            {
                return {}; // not built here
            }
            else if (format != 1)
            {
                bytesPerFrame = 0;
            }
        }
        else if (type == fourCC ("data"))
        {
            if (isRF64)
            {
                if (dataLength > 0)
                    chunkEnd = addClamped (in.getPosition(), addClamped (dataLength, dataLength & 1));
            }
            else
            {
                dataLength = length;
            }

            dataChunkStart = in.getPosition();
            lengthInSamples = bytesPerFrame > 0 ? dataLength / bytesPerFrame : 0;
        }
        else if (type == fourCC ("smpl"))
        {
            std::array<uint8, 36 + 24> head {}; // zeroed past what the chunk holds, as JUCE's block
            const auto totalSize = (int) length;

            if (totalSize > 0)
                in.read (head.data(), juce::jmin (head.size(), (size_t) totalSize));

            if ((int) juce::ByteOrder::littleEndianInt (head.data() + 28) > 0 && totalSize >= (int) head.size())
            {
                std::array<uint8, 24> loop {};
                std::memcpy (loop.data(), head.data() + 36, loop.size());
                firstLoop = loop;
            }
        }
        else if (type == fourCC ("bext") || type == fourCC ("inst") || type == fourCC ("INST")
                 || type == fourCC ("cue ") || type == fourCC ("axml") || type == fourCC ("iXML")
                 || type == fourCC ("LIST") || type == fourCC ("acid") || type == fourCC ("Trkn"))
        {
            // Text, cues and tempo: JUCE reads them and goes on; nothing here uses them.
        }
        else if (chunkEnd <= in.getPosition())
        {
            break;
        }

        in.setPosition (chunkEnd);
    }

    // JUCE's own refusal, then what it would open but not decode: a sample size
    // it cannot convert, a channel count from a negative field, frames whose size
    // does not fit their channels.
    if (sampleRate <= 0 || numChannels == 0 || bytesPerFrame <= 0 || bitsPerSample > 32
        || numChannels > 32767 || ! isConvertibleSampleSize (bitsPerSample)
        || (uint64) bytesPerFrame != (uint64) numChannels * bitsPerSample / 8 || lengthInSamples < 0)
        return {};

    const auto dataBytes = lengthInSamples * bytesPerFrame;

    if (dataBytes > (int64) std::numeric_limits<uint32>::max())
        return {};

    const auto [data, available] = in.span (dataChunkStart, dataBytes);
    juce::MemoryBlock result;

    {
        Writer w (result);
        w.tag (fourCC ("RIFF"));
        w.le32 (0); // set below
        w.tag (fourCC ("WAVE"));

        w.tag (fourCC ("fmt "));
        w.le32 (16);
        w.le16 (floatData ? 3u : 1u);
        w.le16 (numChannels);
        w.le32 ((uint32) sampleRate);
        w.le32 ((uint32) ((uint64) (uint32) sampleRate * (uint32) bytesPerFrame));
        w.le16 ((uint32) bytesPerFrame);
        w.le16 (bitsPerSample);

        if (firstLoop.has_value())
        {
            w.tag (fourCC ("smpl"));
            w.le32 (36 + 24);
            w.zeros (28);
            w.le32 (1); // one loop
            w.le32 (0);
            w.bytes (firstLoop->data(), firstLoop->size());
        }

        // Last: what the image lacks of it reads as silence, as it did.
        w.tag (fourCC ("data"));
        w.le32 ((uint32) dataBytes);
        w.bytes (data, available);
        w.flush();
    }

    const auto riffSize = (uint32) (result.getSize() - 8);
    auto* header = static_cast<uint8*> (result.getData());
    header[4] = (uint8) riffSize;
    header[5] = (uint8) (riffSize >> 8);
    header[6] = (uint8) (riffSize >> 16);
    header[7] = (uint8) (riffSize >> 24);
    return result;
}
} // namespace sample_image_detail

juce::MemoryBlock SampleImage::readableCopy (const void* data, size_t numBytes)
{
    using namespace sample_image_detail;

    if (data == nullptr || numBytes < 12)
        return {};

    Cursor in (data, numBytes);

    if (in.le32() == fourCC ("FORM"))
    {
        in.setPosition (0);
        return rebuildAiff (in);
    }

    in.setPosition (0);
    return rebuildWav (in);
}
