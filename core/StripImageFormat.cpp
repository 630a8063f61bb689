/*
 * Reads and writes an image container: a fixed header, then a deflate stream of raw pixel rows,
 * optionally stored as differences from the row a fixed distance above. decode checks every header
 * field, and the size it implies against the compressed bytes, before making the image. It then
 * inflates row by row and undoes the differences in place. encode writes the same header and rows,
 * and the ImageFileFormat overrides wrap these two. Images of at least one huge page are backed by
 * LargePixelData.
 */
#include "core/StripImageFormat.h"

#include "core/PackedPixelData.h"
#include "core/SystemMemory.h"

namespace corvane
{
namespace
{
// Eight bytes with no terminating zero; they are always compared and written by sizeof, never read
// as a C string.
constexpr char signature[8] = { 'L', 'Y', 'R', 'N', 'S', 'T', 'R', 'P' };
constexpr int version = 1;

// The stored byte order is the renderer's own on little-endian machines.
static_assert (JUCE_LITTLE_ENDIAN, "StripImageFormat stores pixels in little-endian memory order");

// The value is assembled byte by byte, so the header reads the same whatever the host's byte
// order.
juce::uint32 readU32 (const juce::uint8* p) noexcept
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
}

// Pixels of a large decoded image, on transparent huge pages where the system
// offers them. Touching fresh memory page by page is what a cold decode of a
// 23 MB strip mostly costs (100 to 250 ms on a loaded virtual machine, against
// 3 to 4 ms with 2 MB pages); otherwise it behaves as JUCE's software image.
class LargePixelData : public PackedPixelData
{
public:
    static constexpr size_t hugePage = 2 * 1024 * 1024;

    LargePixelData (juce::Image::PixelFormat f, int w, int h, bool clear)
        : PackedPixelData (f, w, h)
    {
        // Aligning to a huge page lets the Linux allocator's madvise back the block with whole 2
        // MB pages.
        pixels = static_cast<juce::uint8*> (allocateAlignedMemory (bytes, hugePage));

        // There is no fallback to ordinary memory: a failed allocation throws, as operator new
        // would.
        if (pixels == nullptr)
            throw std::bad_alloc();

        // Cleared only when asked; makeImage asks not to, since decode overwrites every row or
        // discards the image.
        if (clear)
            std::memset (pixels, 0, bytes);
    }

    ~LargePixelData() override { freeAlignedMemory (pixels); }

    std::unique_ptr<juce::ImageType> createType() const override;
};

class LargeImageType : public juce::ImageType
{
public:
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat f, int w, int h, bool clear) const override
    {
        return *new LargePixelData (f, w, h, clear);
    }

    int getTypeID() const override { return 0x4c59524e; }
};

std::unique_ptr<juce::ImageType> LargePixelData::createType() const { return std::make_unique<LargeImageType>(); }

juce::Image makeImage (juce::Image::PixelFormat format, int width, int height)
{
    // Example: a 1024 x 512 ARGB image needs 2,097,152 bytes, exactly one huge page, so it takes
    // the large type; 1024 x 511 does not.
    const auto bytes = (juce::int64) width * height * (format == juce::Image::RGB ? 3 : 4);

    if (bytes >= (juce::int64) LargePixelData::hugePage)
        return { format, width, height, false, LargeImageType() };

    return { format, width, height, false, juce::SoftwareImageType() };
}
} // namespace

StripImageFormat::StripImageFormat (int deltaRowsForWriting, int compressionLevel)
    : deltaRows (juce::jmax (0, deltaRowsForWriting)),
      level (juce::jlimit (0, 9, compressionLevel))
{
}

bool StripImageFormat::isStripImage (const void* data, size_t size) noexcept
{
    return data != nullptr && size >= sizeof (signature) && std::memcmp (data, signature, sizeof (signature)) == 0;
}

juce::Image StripImageFormat::decode (const void* data, size_t size)
{
    // A buffer that holds the signature but is shorter than the header is refused before any field
    // is read.
    if (! isStripImage (data, size) || size < (size_t) headerSize)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const int storedVersion = bytes[8] | (bytes[9] << 8);
    const int pixelBytes = bytes[10];
    const auto width = readU32 (bytes + 12);
    const auto height = readU32 (bytes + 16);
    const auto delta = readU32 (bytes + 20);

    // Requiring delta below height guarantees that each differenced row's reference row exists.
    // The size cap is computed in 64 bits, so width x height x bytes cannot overflow.
    if (storedVersion != version || (pixelBytes != 3 && pixelBytes != 4) || bytes[11] != 0
        || width == 0 || height == 0 || width > 65535 || height > 65535 || delta >= height
        || (juce::int64) width * height * pixelBytes > maxDecodedBytes)
        return {};

    // Deflate grows data at most about 1032-fold: a header that claims more
    // pixels than its bytes could hold is refused before the pixels are made.
    if ((juce::int64) width * height * pixelBytes > ((juce::int64) (size - (size_t) headerSize) + 1) * 1032)
        return {};

    auto image = makeImage (pixelBytes == 4 ? juce::Image::ARGB : juce::Image::RGB, (int) width, (int) height);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    // Stored rows are copied straight into memory, so the image's pixel stride must equal the
    // stored bytes per pixel.
    if (pixels.pixelStride != pixelBytes)
        return {};

    juce::MemoryInputStream compressed (bytes + headerSize, size - (size_t) headerSize, false);
    juce::GZIPDecompressorInputStream rows (compressed);
    const auto rowBytes = (int) width * pixelBytes;

    // Each row is read through getLinePointer, so padding between lines is never filled from the
    // stream. A short stream makes the whole image invalid rather than partly filled.
    for (int y = 0; y < (int) height; ++y)
        if (rows.read (pixels.getLinePointer (y), rowBytes) != rowBytes)
            return {};

    // Rows are restored top-down, so the row delta above is already restored when it is added.
    // With delta 2, row 2 adds raw row 0, then row 4 adds restored row 2. The additions wrap
    // modulo 256, mirroring encode's subtraction.
    for (int y = (int) delta; delta > 0 && y < (int) height; ++y)
    {
        auto* row = pixels.getLinePointer (y);
        const auto* above = pixels.getLinePointer (y - (int) delta);

        for (int i = 0; i < rowBytes; ++i)
            row[i] = (juce::uint8) (row[i] + above[i]);
    }

    return image;
}

juce::MemoryBlock StripImageFormat::encode (const juce::Image& source, int delta, int compressionLevel)
{
    jassert (source.isValid() && delta >= 0 && delta < juce::jmax (1, source.getHeight()));

    // Any format other than ARGB and RGB is converted to ARGB first.
    const auto image = source.isARGB() || source.isRGB() ? source : source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const int pixelBytes = pixels.pixelStride;
    const int width = image.getWidth(), height = image.getHeight();
    const int rowBytes = width * pixelBytes;

    juce::MemoryBlock out;
    juce::MemoryOutputStream stream (out, false);
    stream.write (signature, sizeof (signature));
    stream.writeShort ((short) version);
    stream.writeByte ((char) pixelBytes);
    stream.writeByte (0);
    stream.writeInt (width);
    stream.writeInt (height);
    stream.writeInt (delta);

    {
        // zipped lives in its own block so that its destructor finishes the deflate stream into
        // stream before the flush and the resize below.
        juce::GZIPCompressorOutputStream zipped (stream, juce::jlimit (0, 9, compressionLevel));
        juce::HeapBlock<juce::uint8> row ((size_t) rowBytes);

        for (int y = 0; y < height; ++y)
        {
            const auto* line = pixels.getLinePointer (y);

            // Differences are taken against the source rows, not against rows already differenced,
            // which is what decode's top-down restore expects.
            if (delta > 0 && y >= delta)
            {
                const auto* above = pixels.getLinePointer (y - delta);

                for (int i = 0; i < rowBytes; ++i)
                    row[i] = (juce::uint8) (line[i] - above[i]);

                zipped.write (row, (size_t) rowBytes);
            }
            else
            {
                zipped.write (line, (size_t) rowBytes);
            }
        }
    }

    stream.flush();
    // The block is cut to the bytes written, dropping any spare capacity the stream reserved.
    out.setSize (stream.getDataSize());
    return out;
}

juce::String StripImageFormat::getFormatName() { return "Lyrn strip"; }

bool StripImageFormat::canUnderstand (juce::InputStream& in)
{
    char head[sizeof (signature)] = {};
    // Consumes up to eight bytes of the stream; a stream shorter than that is not recognised.
    return in.read (head, (int) sizeof (head)) == (int) sizeof (head) && isStripImage (head, sizeof (head));
}

bool StripImageFormat::usesFileExtension (const juce::File&) { return false; }

juce::Image StripImageFormat::decodeImage (juce::InputStream& in)
{
    juce::MemoryBlock data;
    // At most maxDecodedBytes are read, so a longer input is cut there before decode sees it.
    in.readIntoMemoryBlock (data, maxDecodedBytes);
    return decode (data.getData(), data.getSize());
}

bool StripImageFormat::writeImageToStream (const juce::Image& image, juce::OutputStream& out)
{
    // Enforces decode's own rule that delta stays below the height, so nothing written here is
    // later refused for its delta.
    if (! image.isValid() || deltaRows >= image.getHeight())
        return false;

    const auto data = encode (image, deltaRows, level);
    return out.write (data.getData(), data.getSize());
}
} // namespace corvane
