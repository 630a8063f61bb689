#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane
{
/** Pixels in JUCE's software layout (rows padded to four bytes) in memory a
    subclass obtains and frees its own way; drawn and read like JUCE's
    software images. A subclass sets pixels to bytes of memory in its
    constructor and frees them in its destructor. */
class PackedPixelData : public juce::ImagePixelData
{
public:
    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    void initialiseBitmapData (juce::Image::BitmapData&, int x, int y, juce::Image::BitmapData::ReadWriteMode) override;
    /** An image of this one's type (createType) holding a copy of the pixels. */
    Ptr clone() override;

protected:
    PackedPixelData (juce::Image::PixelFormat, int width, int height);

    const int pixelStride, lineStride;
    const size_t bytes;
    juce::uint8* pixels = nullptr;
};
} // namespace corvane
