#include "gui_lib/MappedImageType.h"

#include "core/PackedPixelData.h"
#include "core/SystemMemory.h"

#include <new>

namespace corvane::gui
{
namespace
{
// Pixels in pages of their own.
class MappedPixelData : public corvane::PackedPixelData
{
public:
    MappedPixelData (juce::Image::PixelFormat format, int w, int h)
        : PackedPixelData (format, w, h)
    {
        // Fresh anonymous pages read as zero: every image starts clear.
        pixels = static_cast<juce::uint8*> (mapPages (mappedBytes));

        if (pixels == nullptr)
            throw std::bad_alloc();
    }

    ~MappedPixelData() override
    {
        unmapPages (pixels, mappedBytes);
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<MappedImageType>(); }

private:
    // A spare word after the last pixel: any pixel may be read as a whole word.
    const size_t mappedBytes = bytes + sizeof (juce::uint32);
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
