/*
 * Checks that StripImageFormat::encode produces data that isStripImage recognises and that
 * decodes, both directly and through decodeImage on an input stream, to pixels byte for byte equal
 * to the source. It also checks that damaged or implausible data decodes to an invalid image. The
 * helper pattern draws the source picture and samePixels compares format, bounds and every row's
 * pixel bytes.
 */
#include "core/StripImageFormat.h"

#include <gtest/gtest.h>

namespace
{
using corvane::StripImageFormat;

// A small picture with every byte varying: strokes over a gradient, some of it
// transparent, so premultiplied and wrapped-around deltas all occur.
juce::Image pattern (juce::Image::PixelFormat format, int w, int h)
{
    // The image starts cleared, so any pixel the drawing misses is fully transparent zero. A
    // software image keeps its pixels in memory that BitmapData reads directly.
    juce::Image image (format, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // The gradient runs from a half-transparent colour to an opaque one, so alpha varies across
    // the picture.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x80ff2000), 0.0f, 0.0f, juce::Colour (0xff00c0ff), (float) w, (float) h, false));
    g.fillEllipse (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.drawLine (0.0f, (float) h, (float) w, 0.0f, 1.5f);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Format and bounds are compared first, because rows of a different width or stride could not
    // be compared byte for byte.
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);

    // Each row compares only width × pixelStride bytes, so any padding a line stride keeps past
    // the last pixel is ignored.
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (a.getWidth() * pa.pixelStride)) != 0)
            return false;

    return true;
}
} // namespace

TEST (StripImageFormat, RoundTripsEveryByte)
{
    const struct
    {
        const char* what;
        juce::Image::PixelFormat format;
        // delta is the row distance the case labels describe: the frame height for a strip, 1 for
        // the row above, and 0 for none. The "stored" case pairs it with level 0.
        int w, h, delta, level;
    } cases[] = {
        { "strip of 4 frames, frame delta", juce::Image::ARGB, 24, 4 * 18, 18, 6 },
        { "single picture, row delta", juce::Image::ARGB, 33, 21, 1, 6 },
        { "opaque, odd width (padded rows)", juce::Image::RGB, 37, 19, 1, 9 },
        { "no delta, stored", juce::Image::ARGB, 16, 16, 0, 0 },
        { "one pixel", juce::Image::ARGB, 1, 1, 0, 1 },
        { "over 2 MB decoded (huge-page pixels)", juce::Image::ARGB, 300, 8 * 250, 250, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto original = pattern (c.format, c.w, c.h);
        // The same encoded bytes feed all three reads below.
        const auto data = StripImageFormat::encode (original, c.delta, c.level);

        EXPECT_TRUE (StripImageFormat::isStripImage (data.getData(), data.getSize()));
        EXPECT_TRUE (samePixels (StripImageFormat::decode (data.getData(), data.getSize()), original));

        // The same through JUCE's image-format interface.
        juce::MemoryInputStream in (data, false);
        auto decoded = StripImageFormat().decodeImage (in);
        EXPECT_TRUE (samePixels (decoded, original));

        // A decoded image is an ordinary image: copied, and drawn on.
        const auto copy = decoded.createCopy();
        EXPECT_TRUE (samePixels (copy, original));
        juce::Graphics (decoded).fillAll (juce::Colours::red);
        // (0, h - 1) is the first pixel of the last row.
        EXPECT_EQ (decoded.getPixelAt (0, c.h - 1), juce::Colours::red);
        EXPECT_TRUE (samePixels (copy, original));
    }
}

TEST (StripImageFormat, DamagedDataGivesAnInvalidImage)
{
    // This is 40 rows of 20 ARGB pixels with a delta of 10, which gives four frames of 10 rows.
    // Every damaged case below is built from these bytes.
    const auto good = StripImageFormat::encode (pattern (juce::Image::ARGB, 20, 40), 10, 6);

    // Copies the good data and overwrites a single byte at offset.
    auto withByte = [&good] (size_t offset, juce::uint8 value)
    {
        juce::MemoryBlock d (good);
        static_cast<juce::uint8*> (d.getData())[offset] = value;
        return d;
    };

    // Writes value little-endian, lowest byte first. It takes the block by value so calls can
    // nest, as the two-field cases do.
    auto withU32 = [] (juce::MemoryBlock d, size_t offset, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            static_cast<juce::uint8*> (d.getData())[offset + (size_t) i] = (juce::uint8) (value >> (8 * i));
        return d;
    };

    juce::MemoryBlock truncated (good.getData(), good.getSize() - 8);
    juce::MemoryBlock headerOnly (good.getData(), (size_t) StripImageFormat::headerSize);
    // A real header is followed by 24 bytes, the literal's length without its terminator, that are
    // not a zlib stream.
    juce::MemoryBlock garbage (good.getData(), (size_t) StripImageFormat::headerSize);
    garbage.append ("not a zlib stream at all", 24);
    juce::MemoryBlock signatureOnly (good.getData(), 8);

    // The case names tie each offset to a header field. Height 41 exceeds the 40 stored rows. A
    // delta of 40 equals the full height. 65535 × 65535 ARGB pixels would need about 17 GB, and
    // 4000 × 4000 would need 64 MB.
    const struct
    {
        const char* what;
        juce::MemoryBlock data;
    } cases[] = {
        { "signature only", signatureOnly },
        { "header only", headerOnly },
        { "rows cut short", truncated },
        { "a stream that is not zlib", garbage },
        { "version 2", withByte (8, 2) },
        { "2 bytes per pixel", withByte (10, 2) },
        { "flags set", withByte (11, 1) },
        { "width 0", withU32 (good, 12, 0) },
        { "more rows than stored", withU32 (good, 16, 41) },
        { "delta as tall as the image", withU32 (good, 20, 40) },
        { "a claimed 17 GB picture", withU32 (withU32 (good, 12, 65535), 16, 65535) },
        { "4000 x 4000 pixels from a few hundred bytes", withU32 (withU32 (good, 12, 4000), 16, 4000) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (StripImageFormat::decode (c.data.getData(), c.data.getSize()).isValid());
    }

    EXPECT_FALSE (StripImageFormat::isStripImage (nullptr, 0));
    // The unaltered data still decodes, so each failure above comes from its damage alone.
    EXPECT_TRUE (StripImageFormat::decode (good.getData(), good.getSize()).isValid());
}
