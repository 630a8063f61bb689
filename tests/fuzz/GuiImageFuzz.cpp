// The editor's image decoding of everything that is not a strip image (the
// strip target covers those), as the resource container's entries and the
// loose image folder's files reach it: any bytes decode to an invalid image or
// to a PNG no larger than the decoding limit; JPEG, GIF and the rest are
// refused.

#include "tests/fuzz/FuzzTarget.h"

#include "core/GuiAssetSource.h"
#include "core/StripImageFormat.h"

#include <zlib.h>

namespace lyrnfuzz
{
namespace
{
juce::Image sample (juce::Image::PixelFormat format, int w, int h)
{
    juce::Image image (format, w, h, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x80ff4000), 0.0f, 0.0f, juce::Colour (0xff20c0ff), (float) w, (float) h, false));
    g.fillEllipse (0.0f, 0.0f, (float) w, (float) h);
    return image;
}

juce::MemoryBlock write (juce::ImageFileFormat&& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// libpng stops at the first chunk whose CRC is wrong, which a mutation almost
// always leaves: a copy with every CRC mended reaches the chunk readers.
juce::MemoryBlock withPngCrcsMended (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryBlock copy (data, size);
    auto* p = static_cast<std::uint8_t*> (copy.getData());

    for (std::size_t at = 8; at + 12 <= size;)
    {
        const std::size_t length = ((std::size_t) p[at] << 24) | ((std::size_t) p[at + 1] << 16) | ((std::size_t) p[at + 2] << 8) | p[at + 3];

        if (length > size - at - 12)
            break;

        const auto crc = crc32 (0, p + at + 4, (uInt) (length + 4));
        p[at + 8 + length] = (std::uint8_t) (crc >> 24);
        p[at + 9 + length] = (std::uint8_t) (crc >> 16);
        p[at + 10 + length] = (std::uint8_t) (crc >> 8);
        p[at + 11 + length] = (std::uint8_t) crc;
        at += length + 12;
    }

    return copy;
}

bool startsWith (const std::uint8_t* data, std::size_t size, const char* signature, std::size_t length)
{
    return size >= length && std::memcmp (data, signature, length) == 0;
}
void check (const std::uint8_t* data, std::size_t size)
{
    const auto image = GuiAssetSource::decodeImage (data, size);

    if (! image.isValid())
        return;

    if (! startsWith (data, size, "\x89PNG\r\n\x1a\n", 8))
        fail ("bytes in a format our art does not use gave an image");

    if ((juce::int64) image.getWidth() * image.getHeight() * 4 > corvane::StripImageFormat::maxDecodedBytes)
        fail ("an image larger than the decoding limit was made");
}
} // namespace

void setUp() {}

std::vector<juce::MemoryBlock> seeds()
{
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.5f);

    // A 1 x 1 GIF: JUCE writes none.
    static const std::uint8_t gif[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0,
                                        ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, ';' };

    return { write (juce::PNGImageFormat(), sample (juce::Image::ARGB, 7, 5)),
             write (juce::PNGImageFormat(), sample (juce::Image::RGB, 3, 9)),
             write (std::move (jpeg), sample (juce::Image::RGB, 16, 8)),
             juce::MemoryBlock (gif, sizeof (gif)) };
}

void fuzzOne (const std::uint8_t* data, std::size_t size)
{
    if (corvane::StripImageFormat::isStripImage (data, size))
        return;

    check (data, size);

    if (startsWith (data, size, "\x89PNG\r\n\x1a\n", 8))
    {
        const auto mended = withPngCrcsMended (data, size);
        check (static_cast<const std::uint8_t*> (mended.getData()), mended.getSize());
    }
}
} // namespace lyrnfuzz
