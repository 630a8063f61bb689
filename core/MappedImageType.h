#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane
{
/** Software images whose pixels are mapped from the system for each image and
    handed back to it when the image goes, so large images that come and go
    (decoded strips, an editor's kept drawing) leave nothing resident behind:
    the allocator would keep a freed block of a size it has seen freed before.
    From 2 MB on they lie on transparent huge pages where the system offers
    them: touching fresh memory page by page is what a cold decode of a 23 MB
    strip mostly costs (100 to 250 ms on a loaded virtual machine, against 3 to
    4 ms with 2 MB pages). Fresh images read as clear. Drawn and read like
    JUCE's software images. */
class MappedImageType : public juce::ImageType
{
public:
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat, int width, int height, bool clearImage) const override;
    int getTypeID() const override;

    static constexpr size_t hugePage = 2 * 1024 * 1024;
};
} // namespace corvane
