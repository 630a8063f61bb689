#include "core/DataFolders.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace
{
// 128 x 128: sixteen tiles of 32 x 32, 16384 pixels (0.2 % of them is 32.8).
juce::Image referenceDrawing()
{
    juce::Image image (juce::Image::ARGB, 128, 128, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.fillRect (40, 40, 48, 48);
    return image;
}

/** The drawing with `count` pixels recoloured, `spread` pixels apart in
    raster order from row 10 (1: a clump in the first tile, 509: across the
    whole image). */
juce::Image withPixels (int count, int spread, juce::Colour colour)
{
    auto image = referenceDrawing();
    for (int i = 0; i < count; ++i)
    {
        const int index = (128 * 10 + 5 + i * spread) % (128 * 128);
        image.setPixelAt (index % 128, index / 128, colour);
    }
    return image;
}

/** Every channel of every pixel moved `steps` towards mid-grey. */
juce::Image shifted (int steps)
{
    auto image = referenceDrawing();
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const auto v = (juce::uint8) (c.getRed() > 127 ? c.getRed() - steps : c.getRed() + steps);
            image.setPixelAt (x, y, juce::Colour (v, v, v));
        }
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

    const auto nineOff = juce::Colour (0xfff6f6f6);
    struct Case
    {
        const char* what;
        juce::Image rendered;
        lyrntest::ImageTolerance tolerance;
        bool matches;
    };
    const Case cases[] = {
        { "identical", referenceDrawing(), {}, true },
        { "every pixel eight steps off", shifted (8), {}, true },
        { "every pixel nine steps off", shifted (9), {}, false },
        { "32 pixels nine off, spread", withPixels (32, 509, nineOff), {}, true },
        { "33 pixels nine off, spread (over 0.2 %)", withPixels (33, 509, nineOff), {}, false },
        { "20 pixels in one tile (1.95 %)", withPixels (20, 1, nineOff), {}, true },
        { "21 pixels in one tile (2.05 %)", withPixels (21, 1, nineOff), {}, false },
        { "21 pixels allowed a tenth per tile", withPixels (21, 1, nineOff), { 8, 0.002, 0.1 }, true },
        { "a different size", juce::Image (juce::Image::ARGB, 128, 129, true), {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ ((bool) images.matches (c.rendered, "square", c.tolerance), c.matches);
        EXPECT_EQ (artifactFolder.getChildFile ("square-actual.png").exists(), ! c.matches);
        artifactFolder.deleteRecursively();
    }

    // The diff marks the differing pixels and frames the failing tile.
    ASSERT_FALSE (images.matches (cases[6].rendered, "square"));
    const auto diff = juce::ImageFileFormat::loadFrom (artifactFolder.getChildFile ("square-diff.png"));
    ASSERT_TRUE (diff.isValid());
    EXPECT_EQ (diff.getPixelAt (10, 10), juce::Colours::red);
    EXPECT_EQ (diff.getPixelAt (31, 31), juce::Colours::blue);
    EXPECT_NE (diff.getPixelAt (60, 60), juce::Colours::red);
    EXPECT_NE (diff.getPixelAt (63, 63), juce::Colours::blue);
}

// The regenerate switch: the capture replaces the reference uncompared, and
// an unchanged capture leaves the file alone.
TEST (ReferenceImages, TheUpdateSwitchReplacesOnlyChangedReferences)
{
    if (lyrntest::ReferenceImages::updating())
        GTEST_SKIP() << "remaking references";

    const auto referenceFolder = corvane::getDataRoot().getChildFile ("references");
    const lyrntest::ReferenceImages images (referenceFolder, corvane::getDataRoot().getChildFile ("artifacts"));
    const auto file = images.referenceFile ("square");
    const auto other = withPixels (500, 1, juce::Colours::green);

    lyrntest::setEnvironment ("LYRN_UPDATE_REFERENCES", "1");
    const bool written = images.matches (other, "square");
    file.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0));
    const bool unchanged = images.matches (other, "square");
    lyrntest::unsetEnvironment ("LYRN_UPDATE_REFERENCES");

    EXPECT_TRUE (written);
    EXPECT_TRUE (unchanged);
    EXPECT_EQ (file.getLastModificationTime().getYear(), 2001) << "an unchanged capture was rewritten";
    EXPECT_TRUE (images.matches (other, "square"));
    EXPECT_FALSE (images.matches (referenceDrawing(), "square"));
}

// A platform's own references: one takes the place of the shared one, and
// remaking writes one only where the shared one does not hold, removing one
// that is no longer needed.
TEST (ReferenceImages, APlatformKeepsItsOwnReferenceOnlyWhereTheSharedOneFails)
{
    if (lyrntest::ReferenceImages::updating())
        GTEST_SKIP() << "remaking references";

    const auto referenceFolder = corvane::getDataRoot().getChildFile ("references");
    const auto ownFolder = referenceFolder.getChildFile ("platform");
    const lyrntest::ReferenceImages shared (referenceFolder, corvane::getDataRoot().getChildFile ("artifacts"));
    const lyrntest::ReferenceImages images (referenceFolder, corvane::getDataRoot().getChildFile ("artifacts"), ownFolder);
    const auto own = ownFolder.getChildFile ("square.png");
    const auto other = withPixels (500, 1, juce::Colours::green);

    lyrntest::setEnvironment ("LYRN_UPDATE_REFERENCES", "1");
    const bool sharedWritten = shared.matches (referenceDrawing(), "square");
    const bool sameKept = images.matches (shifted (8), "square");
    const bool sameLeavesNone = ! own.exists();
    const bool otherWritten = images.matches (other, "square");
    const bool otherHasItsOwn = own.existsAsFile();
    const bool backRemoves = images.matches (referenceDrawing(), "square");
    lyrntest::unsetEnvironment ("LYRN_UPDATE_REFERENCES");

    EXPECT_TRUE (sharedWritten && sameKept && otherWritten && backRemoves);
    EXPECT_TRUE (sameLeavesNone) << "a capture within the tolerance of the shared reference needs none of its own";
    EXPECT_TRUE (otherHasItsOwn);
    EXPECT_FALSE (own.exists()) << "an own reference the shared one makes unneeded is removed";

    // Compared with its own reference where it has one.
    ASSERT_TRUE (lyrntest::ReferenceImages (referenceFolder, {}, ownFolder).matches (referenceDrawing(), "square"));
    ASSERT_TRUE (ownFolder.createDirectory());
    {
        juce::FileOutputStream out (own);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (other, out));
    }
    EXPECT_TRUE (images.matches (other, "square"));
    EXPECT_FALSE (images.matches (referenceDrawing(), "square"));
    EXPECT_EQ (images.referenceFile ("square"), own);
}

// A reference of one state that draws the same pixels as another state's
// proves nothing about either: the missing-resources window once drew the
// window at rest, its resources installed by the state before it. One state
// drawn two ways (in process as "editor-<state>", hosted as
// "window-<state>-<width>") may match itself.
TEST (ReferenceImages, NoTwoReferencesDrawTheSamePixels)
{
    const auto folder = lyrntest::ReferenceImages::committed().referenceFile ("x").getParentDirectory();
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.png");
    files.sort();
    ASSERT_GT (files.size(), 10);

    std::map<juce::String, std::vector<std::pair<juce::String, juce::MemoryBlock>>> bySize; // "w x h" -> state, pixels

    auto stateOf = [] (const juce::File& file)
    {
        auto name = file.getFileNameWithoutExtension().upToFirstOccurrenceOf ("@", false, false);
        for (const char* way : { "window-", "editor-" })
            if (name.startsWith (way))
                name = name.fromFirstOccurrenceOf (way, false, false);
        const auto last = name.fromLastOccurrenceOf ("-", false, false);
        return last.containsOnly ("0123456789") && last.isNotEmpty() ? name.upToLastOccurrenceOf ("-", false, false) : name;
    };

    for (const auto& file : files)
    {
        const auto image = juce::ImageFileFormat::loadFrom (file).convertedToFormat (juce::Image::ARGB);
        ASSERT_TRUE (image.isValid()) << file.getFileName();

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        // Sized once: appended row by row, the block was copied whole at every
        // row under AddressSanitizer, whose realloc always moves (ten minutes).
        const auto rowBytes = (size_t) (image.getWidth() * pixels.pixelStride);
        juce::MemoryBlock rows (rowBytes * (size_t) image.getHeight());
        for (int y = 0; y < image.getHeight(); ++y)
            std::memcpy (static_cast<char*> (rows.getData()) + rowBytes * (size_t) y, pixels.getLinePointer (y), rowBytes);

        auto& same = bySize[juce::String (image.getWidth()) + " x " + juce::String (image.getHeight())];
        for (const auto& [state, other] : same)
        {
            if (state != stateOf (file))
            {
                EXPECT_NE (rows, other) << file.getFileName() << " draws the same pixels as the state " << state;
            }
        }

        same.emplace_back (stateOf (file), std::move (rows));
    }
}
