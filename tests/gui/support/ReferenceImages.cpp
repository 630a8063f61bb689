#include "tests/gui/support/ReferenceImages.h"

#include <cstdlib>

namespace lyrntest
{
ReferenceImages::ReferenceImages (juce::File referenceFolder, juce::File artifactFolder)
    : references (std::move (referenceFolder)), artifacts (std::move (artifactFolder))
{
}

ReferenceImages ReferenceImages::committed()
{
    return { juce::File (LYRN_GUI_REFERENCE_DIR), juce::File (LYRN_GUI_ARTIFACT_DIR) };
}

bool ReferenceImages::updating()
{
    return juce::String (std::getenv ("LYRN_UPDATE_REFERENCES")) == "1";
}

juce::File ReferenceImages::referenceFile (const juce::String& name) const
{
    return references.getChildFile (name + ".png");
}

juce::File ReferenceImages::artifact (const juce::String& name, const char* kind) const
{
    return artifacts.getChildFile (name + "-" + kind + ".png");
}

bool ReferenceImages::writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::Image ReferenceImages::snapshot (juce::Component& component, float scale)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    return juce::SoftwareImageType().convert (image.convertedToFormat (juce::Image::ARGB));
}

testing::AssertionResult ReferenceImages::matches (const juce::Image& rendered, const juce::String& name,
                                                   ImageTolerance tolerance) const
{
    const auto expectedFile = referenceFile (name);

    if (updating())
    {
        if (! writePng (rendered, expectedFile))
            return testing::AssertionFailure() << "cannot write " << expectedFile.getFullPathName();

        std::printf ("reference written: %s\n", expectedFile.getFullPathName().toRawUTF8());
        return testing::AssertionSuccess();
    }

    const auto actualFile = artifact (name, "actual");
    const auto expected = juce::ImageFileFormat::loadFrom (expectedFile).convertedToFormat (juce::Image::ARGB);

    if (! expected.isValid())
    {
        writePng (rendered, actualFile);
        return testing::AssertionFailure() << "no reference " << expectedFile.getFullPathName()
                                           << " (tools/update-gui-references.sh makes it); rendering in "
                                           << actualFile.getFullPathName();
    }

    if (expected.getBounds() != rendered.getBounds())
    {
        writePng (rendered, actualFile);
        return testing::AssertionFailure() << name << ": rendered " << rendered.getWidth() << "x" << rendered.getHeight()
                                           << ", reference " << expected.getWidth() << "x" << expected.getHeight()
                                           << "; rendering in " << actualFile.getFullPathName();
    }

    const auto actual = rendered.convertedToFormat (juce::Image::ARGB);
    juce::Image diff (juce::Image::ARGB, expected.getWidth(), expected.getHeight(), true, juce::SoftwareImageType());
    int outside = 0, largest = 0;

    for (int y = 0; y < expected.getHeight(); ++y)
    {
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y), e = expected.getPixelAt (x, y);
            const int step = juce::jmax (std::abs (a.getRed() - e.getRed()), std::abs (a.getGreen() - e.getGreen()),
                                         std::abs (a.getBlue() - e.getBlue()), std::abs (a.getAlpha() - e.getAlpha()));
            largest = juce::jmax (largest, step);

            if (step > tolerance.channel)
                ++outside;

            diff.setPixelAt (x, y, step > tolerance.channel ? juce::Colours::red
                                                           : e.interpolatedWith (juce::Colours::white, 0.75f));
        }
    }

    if (outside <= tolerance.pixels)
        return testing::AssertionSuccess();

    const auto diffFile = artifact (name, "diff");
    writePng (rendered, actualFile);
    writePng (diff, diffFile);
    return testing::AssertionFailure() << name << ": " << outside << " pixels differ by more than " << tolerance.channel
                                       << " (largest " << largest << ", " << tolerance.pixels << " allowed); rendering in "
                                       << actualFile.getFullPathName() << ", diff in " << diffFile.getFullPathName();
}
} // namespace lyrntest
