#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane::gui
{
/** Software images whose pixels are mapped from the system for each image and
    handed back to it when the image goes. Large images that come and go with
    an editor (its kept drawing) then leave nothing resident behind: the
    allocator would keep a freed block of a size it has seen freed before.
    Drawn and read like JUCE's software images; a spare word follows the last
    pixel, so any pixel, three bytes or four, may be read as a whole word. */
class MappedImageType : public juce::ImageType
{
public:
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat, int width, int height, bool clearImage) const override;
    int getTypeID() const override;
};
} // namespace corvane::gui
