// The art as the editor meets it: every image of the manifest read from the
// fixture's resource container or from the GUI's embedded files.

#include "gui_lib/EmbeddedImages.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/gui/support/MissingAssets.h"
#include "tools/ArtManifest.h"

#include <gtest/gtest.h>

namespace
{
using content::ArtManifest;

// Container entries come from the asset source and all others from the embedded images; either
// path records a name it cannot find.
juce::Image load (GuiAssetSource& source, const ArtManifest::Entry& e)
{
    return e.place == ArtManifest::Place::container ? source.getImage (e.name) : corvane::gui::EmbeddedImages::get (e.name);
}

// The share of a frame's pixels that are drawn (alpha of 16 or more).
double coverage (const juce::Image& image, juce::Rectangle<int> frame)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int drawn = 0;

    for (int y = frame.getY(); y < frame.getBottom(); ++y)
        for (int x = frame.getX(); x < frame.getRight(); ++x)
            drawn += pixels.getPixelColour (x, y).getAlpha() >= 16 ? 1 : 0;

    return drawn / (double) (frame.getWidth() * frame.getHeight());
}

// Whether area a of one image holds the same pixels as area b of another.
bool samePixels (const juce::Image& first, juce::Rectangle<int> a, const juce::Image& second, juce::Rectangle<int> b)
{
    const juce::Image::BitmapData pa (first, juce::Image::BitmapData::readOnly), pb (second, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getPixelPointer (a.getX(), a.getY() + y), pb.getPixelPointer (b.getX(), b.getY() + y),
                         (size_t) (a.getWidth() * pa.pixelStride)) != 0)
            return false;

    return true;
}

} // namespace

struct Art : ::testing::Test
{
    // Opens the resource container file that the test support names.
    GuiAssetSource source { lyrntest::GuiContainer::file().getFullPathName() };

    // Clears missing names left by earlier tests, so each test's final check sees only its own
    // lookups.
    void SetUp() override { lyrntest::forgetMissingAssets (source); }
};

TEST_F (Art, EveryImageComesAtItsSizeWithEveryFrameDrawnAndDistinct)
{
    ASSERT_TRUE (source.hasContainer());

    for (auto& e : ArtManifest::getEntries())
    {
        SCOPED_TRACE (e.name.toStdString());
        const auto image = load (source, e);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), e.width);
        // The strip must divide evenly into the manifest's frame count.
        EXPECT_EQ (image.getHeight(), e.getStripHeight());
        EXPECT_EQ (image.getHeight() % e.frames, 0);

        // An image without an alpha channel would read every pixel as opaque, so coverage is
        // checked only on images with alpha. Each frame must have more than 1% of its pixels
        // drawn.
        for (int k = 0; k < e.frames && image.hasAlphaChannel(); ++k)
            EXPECT_GT (coverage (image, ArtManifest::getFrame (e, k)), 0.01) << "frame " << k;

        // Knob positions, display values and button states all look different.
        for (int k = 1; k < e.frames; ++k)
            EXPECT_FALSE (samePixels (image, ArtManifest::getFrame (e, k - 1), image, ArtManifest::getFrame (e, k))) << "frames " << k - 1 << " and " << k;
    }

    lyrntest::expectNoMissingAssets (source);
}

TEST_F (Art, LayerImagesComeInAllFourFoldersEachInItsOwnColour)
{
    int checked = 0;

    for (auto& e : ArtManifest::getEntries())
    {
        // Only names in the first layer folder start a check. The part after the first slash is
        // then looked up in every folder by mode index.
        if (! e.name.startsWith (ArtManifest::layerFolders[0]))
            continue;

        const auto name = e.name.fromFirstOccurrenceOf ("/", false, false);
        SCOPED_TRACE (name.toStdString());
        juce::Array<juce::Image> images;

        for (int mode = 0; mode < ArtManifest::numLayerFolders; ++mode)
            images.add (source.getLayerImage (name, mode));

        for (int mode = 1; mode < ArtManifest::numLayerFolders; ++mode)
        {
            ASSERT_TRUE (images[mode].isValid()) << ArtManifest::layerFolders[mode];
            EXPECT_EQ (images[mode].getBounds(), images[0].getBounds());
            // Every other folder's image must have the same size as the first folder's but
            // different pixels.
            EXPECT_FALSE (samePixels (images[0], images[0].getBounds(), images[mode], images[mode].getBounds())) << ArtManifest::layerFolders[mode];
        }

        ++checked;
    }

    // Exactly 11 layer images are expected in the first folder.
    EXPECT_EQ (checked, 11);
    lyrntest::expectNoMissingAssets (source);
}

TEST_F (Art, AMissingNameIsRecordedAndFailsTheCheck)
{
    EXPECT_FALSE (source.getImage ("no-such.png").isValid());
    EXPECT_FALSE (corvane::gui::EmbeddedImages::get ("no_such_icon.png").isValid());
    EXPECT_EQ (source.getMissingNames(), juce::StringArray ("no-such.png"));
    EXPECT_EQ (corvane::gui::EmbeddedImages::getMissingNames(), juce::StringArray ("no_such_icon.png"));
    // After forgetting, the missing-name lists must read as empty.
    lyrntest::forgetMissingAssets (source);
    lyrntest::expectNoMissingAssets (source);
}

// Not a check but a picture: the first, middle and last frame of every image,
// written to the artifacts folder as contact-sheet.png to look at.
TEST_F (Art, WritesAContactSheet)
{
    // Each tile is 3 × 110 + 20 = 350 wide and 110 + 22 + 16 = 148 high.
    constexpr int cell = 110, label = 22, perRow = 4, tileWidth = 3 * cell + 20, tileHeight = cell + label + 16;
    const auto& entries = ArtManifest::getEntries();
    // The row count rounds up; for example, 9 entries at 4 per row give 3 rows.
    const int rows = ((int) entries.size() + perRow - 1) / perRow;
    juce::Image sheet (juce::Image::RGB, perRow * tileWidth, rows * tileHeight, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff5a5d63));

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        const auto image = load (source, e);
        const juce::Rectangle<int> tile ((int) (i % perRow) * tileWidth, (int) (i / perRow) * tileHeight, tileWidth, tileHeight);
        g.setColour (juce::Colour (0xff2a2c30));
        g.fillRect (tile.reduced (4));
        g.setColour (juce::Colours::white);
        g.setFont (14.0f);
        g.drawText (e.name + "  " + juce::String (e.width) + " x " + juce::String (e.height) + " x " + juce::String (e.frames),
                    tile.reduced (10, 6).withHeight (label), juce::Justification::centredLeft);

        // The first, middle and last frames; with a single frame, all three are frame 0.
        const int frames[] = { 0, e.frames / 2, e.frames - 1 };

        for (int f = 0; f < 3; ++f)
        {
            const juce::Rectangle<int> slot (tile.getX() + 10 + f * cell, tile.getY() + label + 8, cell - 6, cell - 6);
            g.setColour (juce::Colour (0xff3c3f45));
            g.fillRect (slot);

            // An image that failed to load leaves its slot empty, and its name stays recorded, so
            // the final check fails.
            if (image.isValid())
                g.drawImage (image.getClippedImage (ArtManifest::getFrame (e, frames[f])), slot.toFloat(),
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        }
    }

    const auto file = juce::File (LYRN_GUI_ARTIFACT_DIR).getChildFile ("contact-sheet.png");
    file.getParentDirectory().createDirectory();
    // Deleted first because FileOutputStream writes at the end of an existing file, which would
    // append to an older sheet.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    lyrntest::expectNoMissingAssets (source);
}
