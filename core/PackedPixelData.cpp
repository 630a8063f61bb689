/*
 * Backs a JUCE image with pixel memory a subclass supplies, in JUCE's software layout, so bitmap
 * access, the software renderer and clone all work on that one buffer; each writable access first
 * sends a data-change message.
 */
#include "core/PackedPixelData.h"

#include <cstring>

namespace corvane
{
PackedPixelData::PackedPixelData (juce::Image::PixelFormat format, int w, int h)
    : juce::ImagePixelData (format, w, h),
      pixelStride (format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1)),
      lineStride ((pixelStride * juce::jmax (1, w) + 3) & ~3),
      bytes ((size_t) lineStride * (size_t) juce::jmax (1, h))
{
}

std::unique_ptr<juce::LowLevelGraphicsContext> PackedPixelData::createLowLevelContext()
{
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
}

void PackedPixelData::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode)
{
    const auto offset = (size_t) x * (size_t) pixelStride + (size_t) y * (size_t) lineStride;
    bitmap.data = pixels + offset;
    // The size counts from the requested pixel to the end of the buffer.
    bitmap.size = bytes - offset;
    bitmap.pixelFormat = pixelFormat;
    bitmap.lineStride = lineStride;
    bitmap.pixelStride = pixelStride;

    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}

juce::ImagePixelData::Ptr PackedPixelData::clone()
{
    auto copy = createType()->create (pixelFormat, width, height, false);

    // The same format and size give the same byte count, so one memcpy copies all rows.
    if (auto* packed = dynamic_cast<PackedPixelData*> (copy.get()))
        std::memcpy (packed->pixels, pixels, bytes);

    return copy;
}
} // namespace corvane
