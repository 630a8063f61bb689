// Mapped images draw, read, clear and copy as JUCE's software images do.

#include "gui_lib/MappedImageType.h"

#include <gtest/gtest.h>

namespace
{
// A gradient ellipse gives pixels that vary across the image, with partial alpha towards the navy
// end at 0.4.
juce::Image drawn (juce::Image::PixelFormat format, const juce::ImageType& type)
{
    // An odd width, so rows are padded.
    juce::Image image (format, 37, 21, true, type);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0.0f, 0.0f, juce::Colours::navy.withAlpha (0.4f), 37.0f, 21.0f, false));
    g.fillEllipse (2.5f, 1.5f, 30.0f, 17.0f);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    // Sizes are compared as well, so two images that differ only in size are not counted as equal.
    return a.getBounds() == b.getBounds();
}
} // namespace

TEST (MappedImageType, DrawsReadsAndCopiesAsSoftwareImagesDo)
{
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB, juce::Image::SingleChannel })
    {
        SCOPED_TRACE ((int) format);
        const auto software = drawn (format, juce::SoftwareImageType());
        const auto mapped = drawn (format, corvane::gui::MappedImageType());

        EXPECT_TRUE (samePixels (mapped, software));
        // A copy and a clipped region of the mapped image must also match the software results.
        EXPECT_TRUE (samePixels (mapped.createCopy(), software));
        EXPECT_TRUE (samePixels (mapped.getClippedImage ({ 5, 3, 20, 11 }), software.getClippedImage ({ 5, 3, 20, 11 })));

        // Created without clearing, yet it must read like a cleared software image of the same
        // size and format.
        const juce::Image fresh (format, 13, 7, false, corvane::gui::MappedImageType());
        EXPECT_TRUE (samePixels (fresh, juce::Image (format, 13, 7, true, juce::SoftwareImageType())));
    }
}
