#include "gui_lib/MappedImageType.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace corvane::gui
{
namespace
{
// JUCE's software pixel layout (rows padded to four bytes) in pages of their own.
class MappedPixelData : public juce::ImagePixelData
{
public:
    MappedPixelData (juce::Image::PixelFormat format, int w, int h)
        : juce::ImagePixelData (format, w, h),
          pixelStride (format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1)),
          lineStride ((pixelStride * juce::jmax (1, w) + 3) & ~3),
          bytes ((size_t) lineStride * (size_t) juce::jmax (1, h))
    {
        // Fresh anonymous pages read as zero: every image starts clear.
        auto* mapped = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (mapped == MAP_FAILED)
            throw std::bad_alloc();

        pixels = static_cast<juce::uint8*> (mapped);
    }

    ~MappedPixelData() override
    {
        munmap (pixels, bytes);
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t) x * (size_t) pixelStride + (size_t) y * (size_t) lineStride;
        bitmap.data = pixels + offset;
        bitmap.size = (size_t) (height * lineStride) - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    Ptr clone() override
    {
        auto* copy = new MappedPixelData (pixelFormat, width, height);
        std::memcpy (copy->pixels, pixels, bytes);
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<MappedImageType>(); }

private:
    const int pixelStride, lineStride;
    const size_t bytes;
    juce::uint8* pixels = nullptr;
};
} // namespace

juce::ImagePixelData::Ptr MappedImageType::create (juce::Image::PixelFormat format, int width, int height, bool) const
{
    return *new MappedPixelData (format, width, height);
}

int MappedImageType::getTypeID() const
{
    // Not JUCE's own 1 (native) or 2 (software), so conversions copy into it.
    return 0x4d617070;
}
} // namespace corvane::gui
