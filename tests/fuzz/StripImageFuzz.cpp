// The resource container's image format: any bytes decode to an invalid
// image or to an image of the size its header gives, which encodes back to
// the same pixels.

#include "tests/fuzz/FuzzTarget.h"

#include "core/StripImageFormat.h"

namespace lyrnfuzz
{
namespace
{
using corvane::StripImageFormat;

// Fills a cleared image with a gradient ellipse corner to corner, so the seeds carry varied pixel
// values rather than one flat colour.
juce::Image sample (juce::Image::PixelFormat format, int w, int h)
{
    juce::Image image (format, w, h, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x80ff4000), 0.0f, 0.0f, juce::Colour (0xff20c0ff), (float) w, (float) h, false));
    g.fillEllipse (0.0f, 0.0f, (float) w, (float) h);
    return image;
}

// Takes width, height and stride from a alone, so the result only holds when both images share
// size and format; bytes past each row's pixels are not compared.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (a.getWidth() * pa.pixelStride)) != 0)
            return false;

    return true;
}
} // namespace

void setUp() {}

std::vector<juce::MemoryBlock> seeds()
{
    // Seeds cover both pixel formats and a tiny 3 x 3 image, each encoded with different values
    // for encode's two trailing arguments.
    return { StripImageFormat::encode (sample (juce::Image::ARGB, 6, 4 * 5), 5, 1),
             StripImageFormat::encode (sample (juce::Image::RGB, 7, 9), 1, 6),
             StripImageFormat::encode (sample (juce::Image::ARGB, 3, 3), 0, 0) };
}

void fuzzOne (const std::uint8_t* data, std::size_t size)
{
    const auto image = StripImageFormat::decode (data, size);

    if (! image.isValid())
        return;

    // Little-endian 32-bit fields at bytes 12–15 and 16–19; the top byte is widened to uint32
    // before the 24-bit shift so it cannot overflow int. For example, bytes 06 00 00 00 give width
    // 6.
    const auto width = (int) (data[12] | (data[13] << 8) | (data[14] << 16) | ((juce::uint32) data[15] << 24));
    const auto height = (int) (data[16] | (data[17] << 8) | (data[18] << 16) | ((juce::uint32) data[19] << 24));

    // Byte 10 must match the decoded format: 4 for ARGB and 3 for any other format.
    if (image.getWidth() != width || image.getHeight() != height || (image.isARGB() ? 4 : 3) != data[10])
        fail ("decoded image differs from its header");

    // A round trip: re-encode with fixed arguments, decode again, and require the same pixels row
    // by row.
    const auto again = StripImageFormat::encode (image, 0, 1);

    if (! samePixels (StripImageFormat::decode (again.getData(), again.getSize()), image))
        fail ("a decoded image does not survive encoding");
}
} // namespace lyrnfuzz
