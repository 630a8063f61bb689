/*
 * Compares test renderings with reference PNGs, or remakes those references when the update switch
 * is on. matches() is the entry point. In comparison mode it picks the platform's own reference if
 * one exists, else the shared one, and hands it to compare(). In update mode it goes through
 * update() and replace() instead. compare() first checks that the reference loads and has the same
 * size. It then counts pixels whose largest channel difference exceeds the tolerance, overall and
 * per square tile, and builds a diff image. Artifacts are written only when a comparison fails.
 * The three folders are fixed at construction.
 */
#include "tests/gui/support/ReferenceImages.h"

#include <cstdlib>
#include <vector>

namespace lyrntest
{
ReferenceImages::ReferenceImages (juce::File referenceFolder, juce::File artifactFolder, juce::File platformFolder)
    : references (std::move (referenceFolder)), artifacts (std::move (artifactFolder)), platformReferences (std::move (platformFolder))
{
}

ReferenceImages ReferenceImages::committed()
{
   #if JUCE_WINDOWS
    // On Windows the committed set also consults the windows subfolder of the shared references.
    return committedForWindows();
   #else
    // With no platform folder, platformFile() returns an empty File and only the shared references
    // are used.
    return { juce::File (LYRN_GUI_REFERENCE_DIR), juce::File (LYRN_GUI_ARTIFACT_DIR) };
   #endif
}

ReferenceImages ReferenceImages::committedForWindows()
{
    const juce::File shared (LYRN_GUI_REFERENCE_DIR);
    return { shared, juce::File (LYRN_GUI_ARTIFACT_DIR), shared.getChildFile ("windows") };
}

bool ReferenceImages::updating()
{
    // Only the exact value "1" switches on updating.
    return juce::String (std::getenv ("LYRN_UPDATE_REFERENCES")) == "1";
}

juce::File ReferenceImages::sharedFile (const juce::String& name) const
{
    return references.getChildFile (name + ".png");
}

juce::File ReferenceImages::platformFile (const juce::String& name) const
{
    // An empty platform folder means no platform references; callers test the empty File this
    // returns.
    return platformReferences == juce::File() ? juce::File() : platformReferences.getChildFile (name + ".png");
}

juce::File ReferenceImages::referenceFile (const juce::String& name) const
{
    const auto own = platformFile (name);
    // The platform's file wins only when it exists; the shared file returned otherwise may itself
    // be missing.
    return own.existsAsFile() ? own : sharedFile (name);
}

juce::File ReferenceImages::artifact (const juce::String& name, const char* kind) const
{
    // For example, name "square" and kind "diff" give square-diff.png in the artifacts folder.
    return artifacts.getChildFile (name + "-" + kind + ".png");
}

bool ReferenceImages::writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so the old file is deleted first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::Image ReferenceImages::snapshot (juce::Component& component, float scale)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    // Converted to ARGB in a software image, the same format compare() reads references in.
    return juce::SoftwareImageType().convert (image.convertedToFormat (juce::Image::ARGB));
}

testing::AssertionResult ReferenceImages::replace (const juce::Image& rendered, const juce::File& file) const
{
    juce::MemoryOutputStream png;

    // Encoded to memory first, so the bytes can be checked against the existing file before
    // anything is written.
    if (! juce::PNGImageFormat().writeImageToStream (rendered, png))
        return testing::AssertionFailure() << "cannot encode " << file.getFullPathName();

    juce::MemoryBlock old;

    // Identical bytes count as success without touching the file, which keeps its modification
    // time.
    if (file.existsAsFile() && file.loadFileAsData (old) && old == png.getMemoryBlock())
        return testing::AssertionSuccess();

    file.getParentDirectory().createDirectory();

    if (! file.replaceWithData (png.getData(), png.getDataSize()))
        return testing::AssertionFailure() << "cannot write " << file.getFullPathName();

    std::printf ("reference changed: %s\n", file.getFullPathName().toRawUTF8());
    return testing::AssertionSuccess();
}

testing::AssertionResult ReferenceImages::update (const juce::Image& rendered, const juce::String& name,
                                                  ImageTolerance tolerance) const
{
    const auto own = platformFile (name);

    // Without a platform folder, updating writes the shared reference directly.
    if (own == juce::File())
        return replace (rendered, sharedFile (name));

    // This platform keeps a reference of its own only where the shared one does not hold.
    if (compare (rendered, sharedFile (name), name, tolerance, false))
    {
        // The shared reference holds, so an own copy is redundant. Deleting it makes
        // referenceFile() fall back to the shared one. This check passes false, so it writes no
        // artifacts.
        if (own.existsAsFile() && own.deleteFile())
            std::printf ("reference removed: %s\n", own.getFullPathName().toRawUTF8());

        return testing::AssertionSuccess();
    }

    // The shared reference fails for this rendering, so only the platform's own file is written;
    // the shared one is left as it is.
    return replace (rendered, own);
}

testing::AssertionResult ReferenceImages::matches (const juce::Image& rendered, const juce::String& name,
                                                   ImageTolerance tolerance) const
{
    // Update mode never compares against the effective reference; it stores or keeps the rendering
    // and reports the write's result.
    if (updating())
        return update (rendered, name, tolerance);

    return compare (rendered, referenceFile (name), name, tolerance, true);
}

testing::AssertionResult ReferenceImages::compare (const juce::Image& rendered, const juce::File& expectedFile,
                                                   const juce::String& name, ImageTolerance tolerance, bool writeArtifacts) const
{
    const auto actualFile = artifact (name, "actual");
    const auto diffFile = artifact (name, "diff");

    if (writeArtifacts)
    {
        // Artifacts left by an earlier failure are removed, so a passing comparison leaves none
        // behind.
        actualFile.deleteFile();
        diffFile.deleteFile();
    }

    const auto writeArtifact = [writeArtifacts] (const juce::Image& image, const juce::File& file)
    {
        if (writeArtifacts)
            writePng (image, file);
    };

    // The returned failure is prefixed with the name, and callers append the reason. Paths are
    // printed only when artifacts are written.
    const auto fail = [&] (bool withDiff)
    {
        if (writeArtifacts)
            std::printf ("%s: rendering in %s%s%s\n", name.toRawUTF8(), actualFile.getFullPathName().toRawUTF8(),
                         withDiff ? ", diff in " : "", withDiff ? diffFile.getFullPathName().toRawUTF8() : "");
        return testing::AssertionFailure() << name << ": ";
    };

    // A missing or unreadable file gives an invalid image here.
    const auto expected = juce::ImageFileFormat::loadFrom (expectedFile).convertedToFormat (juce::Image::ARGB);

    if (! expected.isValid())
    {
        writeArtifact (rendered, actualFile);
        return fail (false) << "no reference " << expectedFile.getFullPathName()
                            << " (tools/update-gui-references.sh makes it); rendering in " << actualFile.getFullPathName();
    }

    // The size check comes before the pixel loop, which indexes both images with the reference's
    // dimensions.
    if (expected.getBounds() != rendered.getBounds())
    {
        writeArtifact (rendered, actualFile);
        return fail (false) << "rendered " << rendered.getWidth() << "x" << rendered.getHeight() << ", reference "
                            << expected.getWidth() << "x" << expected.getHeight() << "; rendering in "
                            << actualFile.getFullPathName();
    }

    const auto actual = rendered.convertedToFormat (juce::Image::ARGB);
    // tileSize is clamped to at least 1 so the tile divisions below cannot divide by zero.
    const int width = expected.getWidth(), height = expected.getHeight(), tileSize = juce::jmax (1, tolerance.tileSize);
    // Counts round up. For example, a width of 130 with 32-pixel tiles gives 5 tiles across, the
    // last only 2 pixels wide.
    const int tilesAcross = (width + tileSize - 1) / tileSize, tilesDown = (height + tileSize - 1) / tileSize;
    std::vector<int> tileCounts ((size_t) (tilesAcross * tilesDown), 0);
    juce::Image diff (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    int outside = 0, largest = 0;

    {
        // The scope releases these bitmap accesses before a Graphics draws on diff below.
        const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly),
                                      e (expected, juce::Image::BitmapData::readOnly),
                                      d (diff, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto ap = a.getPixelColour (x, y), ep = e.getPixelColour (x, y);
                // The step is the largest absolute channel difference. For example, 255 against
                // 246 in every channel gives 9, which exceeds the default 8.
                const int step = juce::jmax (std::abs (ap.getRed() - ep.getRed()), std::abs (ap.getGreen() - ep.getGreen()),
                                             std::abs (ap.getBlue() - ep.getBlue()), std::abs (ap.getAlpha() - ep.getAlpha()));
                largest = juce::jmax (largest, step);
                const bool differs = step > tolerance.channel;

                if (differs)
                {
                    ++outside;
                    ++tileCounts[(size_t) ((y / tileSize) * tilesAcross + x / tileSize)];
                }

                // Differing pixels are red; the others show the reference faded three quarters of
                // the way towards white.
                d.setPixelColour (x, y, differs ? juce::Colours::red : ep.interpolatedWith (juce::Colours::white, 0.75f));
            }
        }
    }

    juce::Array<juce::Rectangle<int>> badTiles;
    double worstTile = 0.0;

    for (int ty = 0; ty < tilesDown; ++ty)
    {
        for (int tx = 0; tx < tilesAcross; ++tx)
        {
            // Edge tiles are clipped to the image, so each share divides by the pixels the tile
            // really covers.
            const auto tile = juce::Rectangle<int> (tx * tileSize, ty * tileSize, tileSize, tileSize).getIntersection (expected.getBounds());
            // For example, 21 differing pixels in a full 32 x 32 tile give 21/1024, about 2.05 %,
            // which is over the default 2 %.
            const auto share = tileCounts[(size_t) (ty * tilesAcross + tx)] / (double) (tile.getWidth() * tile.getHeight());
            worstTile = juce::jmax (worstTile, share);

            if (share > tolerance.tile)
                badTiles.add (tile);
        }
    }

    // For example, 33 differing pixels out of 16384 give about 0.201 %, which is over the default
    // 0.2 %.
    const auto share = outside / (double) (width * height);

    // Both limits must hold to pass, and a pass writes no artifacts.
    if (share <= tolerance.pixels && badTiles.isEmpty())
        return testing::AssertionSuccess();

    {
        juce::Graphics g (diff);
        g.setColour (juce::Colours::blue);
        for (auto tile : badTiles)
            g.drawRect (tile, 1);
    }

    writeArtifact (rendered, actualFile);
    writeArtifact (diff, diffFile);
    return fail (true) << outside << " pixels (" << juce::String (100.0 * share, 3) << " %, " << 100.0 * tolerance.pixels
                       << " % allowed) differ by more than " << tolerance.channel << " (largest " << largest << "); "
                       << badTiles.size() << " tiles of " << tileSize << " px over " << 100.0 * tolerance.tile
                       << " % (worst " << juce::String (100.0 * worstTile, 1) << " %); rendering in "
                       << actualFile.getFullPathName() << ", diff in " << diffFile.getFullPathName();
}
} // namespace lyrntest
