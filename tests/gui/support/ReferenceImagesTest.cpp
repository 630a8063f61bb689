#include "core/DataFolders.h"
#include "tests/gui/support/ReferenceImages.h"

#include <gtest/gtest.h>

namespace
{
juce::Image referenceDrawing()
{
    juce::Image image (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.fillRect (2, 2, 4, 4);
    return image;
}

juce::Image withPixels (juce::Image image, std::initializer_list<juce::Point<int>> points, juce::Colour colour)
{
    image = image.createCopy();
    for (auto p : points)
        image.setPixelAt (p.x, p.y, colour);
    return image;
}
} // namespace

// The comparison itself: what passes, what fails, and what it leaves behind.
TEST (ReferenceImages, ComparesWithinTheToleranceAndWritesArtifactsOnlyOnFailure)
{
    if (lyrntest::ReferenceImages::updating())
        GTEST_SKIP() << "remaking references";

    // The test's own data root, removed after it.
    const auto referenceFolder = corvane::getDataRoot().getChildFile ("references");
    const auto artifactFolder = corvane::getDataRoot().getChildFile ("artifacts");
    const lyrntest::ReferenceImages images (referenceFolder, artifactFolder);

    EXPECT_FALSE (images.matches (referenceDrawing(), "square")) << "no reference yet";
    EXPECT_FALSE (referenceFolder.getChildFile ("square.png").exists()) << "a comparison never writes its reference";

    referenceFolder.createDirectory();
    {
        juce::FileOutputStream out (referenceFolder.getChildFile ("square.png"));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (referenceDrawing(), out));
    }
    artifactFolder.deleteRecursively();

    const auto nearlyWhite = juce::Colour (0xfffdfdfd), grey = juce::Colour (0xff808080);
    struct Case
    {
        const char* what;
        juce::Image rendered;
        lyrntest::ImageTolerance tolerance;
        bool matches;
    };
    const Case cases[] = {
        { "identical", referenceDrawing(), {}, true },
        { "two steps off", withPixels (referenceDrawing(), { { 0, 0 } }, nearlyWhite), {}, true },
        { "two grey pixels", withPixels (referenceDrawing(), { { 0, 0 }, { 7, 7 } }, grey), {}, false },
        { "two grey pixels allowed", withPixels (referenceDrawing(), { { 0, 0 }, { 7, 7 } }, grey), { 2, 2 }, true },
        { "a different size", juce::Image (juce::Image::ARGB, 8, 9, true), {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ ((bool) images.matches (c.rendered, "square", c.tolerance), c.matches);
        EXPECT_EQ (artifactFolder.getChildFile ("square-actual.png").exists(), ! c.matches);
        artifactFolder.deleteRecursively();
    }

    ASSERT_FALSE (images.matches (cases[2].rendered, "square"));
    const auto diff = juce::ImageFileFormat::loadFrom (artifactFolder.getChildFile ("square-diff.png"));
    ASSERT_TRUE (diff.isValid());
    EXPECT_EQ (diff.getPixelAt (7, 7), juce::Colours::red);
    EXPECT_NE (diff.getPixelAt (3, 3), juce::Colours::red);
}
