#include "core/GuiAssetSource.h"
#include "tests/TestFolders.h"
#include "tools/ArtPainter.h"
#include "tools/CPTWriter.h"
#include "tools/ContentGenerator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

TEST (GuiAssetSource, MissingOrBrokenContainerGivesInvalidImagesWithoutThrowing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;

    GuiAssetSource missing (corvane::getGuiAssetContainerFile());
    EXPECT_TRUE (missing.isUsingContainer());
    EXPECT_TRUE (missing.isContainerMissing());
    EXPECT_FALSE (missing.getImage ("sync.png").isValid());

    GuiAssetSource folder (root.folder.getFullPathName());
    EXPECT_TRUE (folder.isContainerMissing());

    const auto broken = root.folder.getChildFile ("data.cpt2");
    broken.replaceWithText ("garbage");
    GuiAssetSource brokenSource (broken.getFullPathName());
    EXPECT_TRUE (brokenSource.isContainerMissing());
    EXPECT_EQ (brokenSource.getContainerError(), "Unequal block size, data invalid");
    EXPECT_FALSE (brokenSource.getLayerImage ("sync.png", 1).isValid());
}

TEST (GuiAssetSource, ServesDrawnImagesByNameAndKeepsThemCached)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;

    // One entry in the container's own format, one PNG, one broken.
    content::CPTWriter w;
    const auto& syncEntry = *content::ArtManifest::find ("Layer B/sync.png");
    const auto sync = content::ArtPainter().paint (syncEntry);
    const auto lock = content::ArtPainter().paint (*content::ArtManifest::find ("Lock-open.png"));
    w.addFile (syncEntry.name, content::ContentGenerator::encodeForContainer (syncEntry, sync));
    w.addFile ("Lock-open.png", content::ArtPainter::encodePng (lock));
    w.addFile ("junk.png", juce::MemoryBlock (100, true));
    const juce::File container (corvane::getGuiAssetContainerFile());
    ASSERT_TRUE (w.write (container, true, 5));

    GuiAssetSource source (container.getFullPathName());
    ASSERT_TRUE (source.hasContainer());

    const auto image = source.getLayerImage ("sync.png", 1);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), sync.getBounds());
    EXPECT_EQ (image.getPixelAt (30, 75), sync.getPixelAt (30, 75));
    EXPECT_EQ (source.getImage ("Lock-open.png").getBounds(), lock.getBounds());

    EXPECT_FALSE (source.getImage ("Layer A/sync.png").isValid());
    EXPECT_FALSE (source.getImage ("junk.png").isValid());
    EXPECT_FALSE (source.getLayerImage ("sync.png", 4).isValid());

    // The second request comes from the cache, not the archive.
    container.deleteFile();
    EXPECT_TRUE (source.getImage ("Layer B/sync.png").isValid());
}

// Widgets read the process-wide source; a test puts its own in its place, so
// one process can show them a missing and a present container in turn.
TEST (GuiAssetSource, ATestPutsItsOwnSourceInPlaceOfTheProcessWideOne)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;

    content::CPTWriter w;
    w.addFile ("dot.png", content::ArtPainter::encodePng (juce::Image (juce::Image::ARGB, 4, 4, true)));
    const auto file = root.folder.getChildFile ("data.cpt2");
    ASSERT_TRUE (w.write (file, false, 0));

    GuiAssetSource present (file.getFullPathName());
    GuiAssetSource missing (root.folder.getChildFile ("none.cpt2").getFullPathName());
    {
        const GuiAssetSource::ScopedInstance usePresent (present);
        EXPECT_EQ (&GuiAssetSource::getInstance(), &present);
        EXPECT_TRUE (GuiAssetSource::getInstance().getImage ("dot.png").isValid());
        {
            const GuiAssetSource::ScopedInstance useMissing (missing);
            EXPECT_TRUE (GuiAssetSource::getInstance().isContainerMissing());
            EXPECT_FALSE (GuiAssetSource::getInstance().getImage ("dot.png").isValid());
        }
        EXPECT_EQ (&GuiAssetSource::getInstance(), &present);
    }
    EXPECT_NE (&GuiAssetSource::getInstance(), &present);
}
