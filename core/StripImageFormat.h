#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane
{
/** The resource container's image format: the pixels as the renderer holds
    them in memory, compressed with deflate, so that decoding is one inflate
    and one pass over the rows (a PNG strip of 127 knob frames decodes about
    ten times slower through libpng and its per-pixel conversion).

    Layout, integers little-endian:
      0  8 bytes  "LYRNSTRP"
      8  u16      version, 1
     10  u8       bytes per pixel: 4 (blue, green, red, alpha; premultiplied) or 3 (blue, green, red)
     11  u8       0
     12  u32      width
     16  u32      height
     20  u32      delta rows d: each row is stored as its byte-wise difference
                  from the row d rows above (0: rows stored as they are)
     24  ...      a zlib stream of height rows of width x bytes-per-pixel bytes

    A film strip stores each frame as its difference from the frame above
    (d = frame height): knob frames differ only along the pointer and the arc,
    so the stream is mostly zeros, small and fast to inflate.

    Damaged data never crashes: anything that is not exactly such an image
    decodes to an invalid image. */
class StripImageFormat : public juce::ImageFileFormat
{
public:
    static constexpr int headerSize = 24;
    /** Images larger than this many bytes decoded are refused as damaged. */
    static constexpr juce::int64 maxDecodedBytes = 64 * 1024 * 1024;

    /** The writer's settings: row delta (0 for none) and deflate level (0 to 9). */
    explicit StripImageFormat (int deltaRowsForWriting = 0, int compressionLevel = 6);

    /** True when the bytes start with this format's signature. */
    static bool isStripImage (const void* data, size_t size) noexcept;

    /** Decodes this format from memory; an invalid image for anything else. */
    static juce::Image decode (const void* data, size_t size);

    /** Encodes an ARGB or RGB image with the given row delta and deflate level. */
    static juce::MemoryBlock encode (const juce::Image& image, int deltaRows, int compressionLevel);

    juce::String getFormatName() override;
    bool canUnderstand (juce::InputStream&) override;
    bool usesFileExtension (const juce::File&) override;
    juce::Image decodeImage (juce::InputStream&) override;
    bool writeImageToStream (const juce::Image&, juce::OutputStream&) override;

private:
    int deltaRows, level;
};
} // namespace corvane
