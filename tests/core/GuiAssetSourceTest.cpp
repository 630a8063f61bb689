/*
 * Checks the image source the GUI draws from. It is built over a packed container file, or with
 * the container off over a loose image folder, and hands out decoded images by entry name, or by a
 * plain name plus a layer index that picks a per-layer folder. Each failure tried here yields an
 * invalid image rather than an exception: a missing or unreadable container, an unknown name, or
 * bytes that will not decode. The source reports what went wrong through its container flags,
 * error text and list of missing names.
 */
#include "core/GuiAssetSource.h"
#include "core/StripImageFormat.h"
#include "tests/TestFolders.h"
#include "tools/ArtPainter.h"
#include "tools/CPTWriter.h"
#include "tools/ContentGenerator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <zlib.h>

TEST (GuiAssetSource, MissingOrBrokenContainerGivesInvalidImagesWithoutThrowing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The temporary data root gives a data folder in which no container has been written yet, so
    // the default container path points at nothing here.
    lyrntest::TempDataRoot root;

    GuiAssetSource missing (corvane::getGuiAssetContainerFile());
    // isUsingContainer stays true with the file absent: it tells which mode was chosen, not
    // whether loading worked.
    EXPECT_TRUE (missing.isUsingContainer());
    EXPECT_TRUE (missing.isContainerMissing());
    EXPECT_FALSE (missing.getImage ("sync.png").isValid());

    GuiAssetSource folder (root.folder.getFullPathName());
    EXPECT_TRUE (folder.isContainerMissing());

    const auto broken = root.folder.getChildFile ("data.cpt2");
    // Text under the container's name but not in its layout: construction fails quietly, keeps the
    // reader's error text and reports the container as missing.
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
    // find's result is dereferenced unchecked, so these manifest names must exist. The entry is
    // stored under its full folder name, which the layer lookup below has to rebuild.
    const auto& syncEntry = *content::ArtManifest::find ("Layer B/sync.png");
    const auto sync = content::ArtPainter().paint (syncEntry);
    const auto lock = content::ArtPainter().paint (*content::ArtManifest::find ("Lock-open.png"));
    // Three encodings side by side: the container's own for the sync art, plain PNG for the lock,
    // and 100 zero bytes that match no format.
    w.addFile (syncEntry.name, content::ContentGenerator::encodeForContainer (syncEntry, sync));
    w.addFile ("Lock-open.png", content::ArtPainter::encodePng (lock));
    w.addFile ("junk.png", juce::MemoryBlock (100, true));
    const juce::File container (corvane::getGuiAssetContainerFile());
    ASSERT_TRUE (w.write (container, true, 5));

    GuiAssetSource source (container.getFullPathName());
    ASSERT_TRUE (source.hasContainer());

    // Layer index 1 resolves to the "Layer B/" entry; index 4 below finds nothing, and index 0
    // resolves to "Layer A/" in the loose-folder test.
    const auto image = source.getLayerImage ("sync.png", 1);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), sync.getBounds());
    EXPECT_EQ (image.getPixelAt (30, 75), sync.getPixelAt (30, 75));
    EXPECT_EQ (source.getImage ("Lock-open.png").getBounds(), lock.getBounds());

    // An absent name and a present but undecodable entry fail alike.
    EXPECT_FALSE (source.getImage ("Layer A/sync.png").isValid());
    EXPECT_FALSE (source.getImage ("junk.png").isValid());
    EXPECT_FALSE (source.getLayerImage ("sync.png", 4).isValid());

    // The second request comes from the cache, not the archive.
    container.deleteFile();
    // The container file is gone, so this passes only because the image fetched through the layer
    // lookup was cached under its full entry name.
    EXPECT_TRUE (source.getImage ("Layer B/sync.png").isValid());
}

namespace
{
// A cleared 9 x 6 image with a translucent ellipse, drawn in the requested format so the same
// picture exists with and without alpha.
juce::Image drawn (juce::Image::PixelFormat format)
{
    juce::Image image (format, 9, 6, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0x9030c0ff));
    g.fillEllipse (1.0f, 0.0f, 7.0f, 6.0f);
    return image;
}

// Each value keeps only its low 8 bits.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (auto v : values)
    {
        const auto byte = (juce::uint8) v;
        block.append (&byte, 1);
    }

    return block;
}

// The PNG header's width and height replaced, its CRC mended or left wrong.
juce::MemoryBlock withPngSize (juce::MemoryBlock png, juce::uint32 width, juce::uint32 height, bool mendCrc)
{
    // Taken by value, so the caller's PNG stays intact. In the PNG layout the 8-byte signature is
    // followed by the IHDR length and type, then width at 16 and height at 20, big-endian: width
    // 10 becomes 00 00 00 0A.
    auto* p = static_cast<juce::uint8*> (png.getData());

    for (int i = 0; i < 4; ++i)
    {
        p[16 + i] = (juce::uint8) (width >> (24 - 8 * i));
        p[20 + i] = (juce::uint8) (height >> (24 - 8 * i));
    }

    if (mendCrc)
    {
        // The IHDR CRC covers the 4 type bytes and 13 data bytes, offsets 12 to 28, and sits right
        // after them at 29.
        const auto crc = crc32 (0, p + 12, 17);

        for (int i = 0; i < 4; ++i)
            p[29 + i] = (juce::uint8) (crc >> (24 - 8 * i));
    }

    return png;
}

// The chunk after the header given another length.
juce::MemoryBlock withChunkLength (juce::MemoryBlock png, juce::uint32 length)
{
    // IHDR ends at offset 33 (8 signature bytes plus 25 chunk bytes), so these four bytes are the
    // next chunk's big-endian length.
    auto* p = static_cast<juce::uint8*> (png.getData());

    for (int i = 0; i < 4; ++i)
        p[33 + i] = (juce::uint8) (length >> (24 - 8 * i));

    return png;
}
} // namespace

// Entries and loose files come from installed data a user may replace: only
// our art's formats decode, and damaged or oversized ones give no image.
TEST (GuiAssetSource, DecodesOnlyOurArtsFormatsAndRefusesDamagedOnes)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto argb = drawn (juce::Image::ARGB), rgb = drawn (juce::Image::RGB);
    const auto png = content::ArtPainter::encodePng (argb);
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat().writeImageToStream (rgb, jpeg);

    const struct
    {
        const char* what;
        juce::MemoryBlock data;
        juce::Image expected; // invalid: refused
    } cases[] = {
        // The pixels JUCE's own reader gives for an undamaged PNG.
        { "PNG with alpha", png, juce::ImageFileFormat::loadFrom (png.getData(), png.getSize()) },
        { "PNG without alpha", content::ArtPainter::encodePng (rgb), rgb },
        { "strip image", corvane::StripImageFormat::encode (argb, 0, 1), argb },
        { "JPEG", jpeg.getMemoryBlock(), {} },
        // JUCE's GIF reader sizes its tables from the code size byte (15 here) and
        // writes past them.
        { "GIF with a damaged code size", bytes ({ 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255, 255, 255, 0, 0, 0,
                                                   ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 15, 2, 0x44, 1, 0, ';' }), {} },
        // JUCE's PNG reader crashes on any libpng error, as this CRC's.
        { "PNG with a wrong header CRC", withPngSize (png, 10, 6, false), {} },
        { "PNG of 65536 x 65536", withPngSize (png, 65536, 65536, true), {} },
        { "PNG larger than its data could inflate to", withPngSize (png, 4000, 4000, true), {} },
        // libpng would allocate the 2 GB this chunk claims before reading it.
        { "PNG chunk longer than the bytes", withChunkLength (png, 0x7fffffff), {} },
        { "PNG cut short", juce::MemoryBlock (png.getData(), png.getSize() / 2), {} },
        { "PNG signature alone", juce::MemoryBlock (png.getData(), 8), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto image = GuiAssetSource::decodeImage (c.data.getData(), c.data.getSize());
        ASSERT_EQ (image.isValid(), c.expected.isValid());

        if (! image.isValid())
            continue;

        // Format is compared too, so a PNG without alpha must come back as RGB.
        EXPECT_EQ (image.getFormat(), c.expected.getFormat());
        ASSERT_EQ (image.getBounds(), c.expected.getBounds());

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y), c.expected.getPixelAt (x, y)) << x << ", " << y;
    }
}

// With the container off the loose image folder's files decode the same way.
TEST (GuiAssetSource, LooseImageFolderRefusesDamagedFiles)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;

    const auto png = content::ArtPainter::encodePng (drawn (juce::Image::ARGB));
    const juce::File folder (corvane::getImagesFolder());
    ASSERT_TRUE (folder.getChildFile ("Layer A").createDirectory());
    folder.getChildFile ("Layer A/sync.png").replaceWithData (png.getData(), png.getSize());
    // The last 20 bytes cut off: the file exists but cannot decode.
    folder.getChildFile ("bad.png").replaceWithData (png.getData(), png.getSize() - 20);

    // The false argument turns the container off, so names resolve against the images folder.
    GuiAssetSource source (corvane::getGuiAssetContainerFile(), false);
    EXPECT_EQ (source.getLayerImage ("sync.png", 0).getBounds(), juce::Rectangle<int> (9, 6));
    EXPECT_FALSE (source.getImage ("bad.png").isValid());
    EXPECT_FALSE (source.getImage ("none.png").isValid());
    // The damaged and the absent name are both recorded, in the order requested; the one that
    // decoded is not.
    EXPECT_EQ (source.getMissingNames(), juce::StringArray ({ "bad.png", "none.png" }));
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
            // Scopes nest: ending the inner one hands the process-wide slot back to present.
            const GuiAssetSource::ScopedInstance useMissing (missing);
            EXPECT_TRUE (GuiAssetSource::getInstance().isContainerMissing());
            EXPECT_FALSE (GuiAssetSource::getInstance().getImage ("dot.png").isValid());
        }
        EXPECT_EQ (&GuiAssetSource::getInstance(), &present);
    }
    // After both scopes the slot no longer refers to the local source, which is about to be
    // destroyed.
    EXPECT_NE (&GuiAssetSource::getInstance(), &present);
}
