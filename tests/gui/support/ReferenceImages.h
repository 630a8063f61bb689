#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace lyrntest
{
/** How far a rendering may stray from its reference. A pixel differs when
    any channel is more than `channel` steps (of 255) off; the rendering
    fails when more than `pixels` of all its pixels differ, or more than
    `tile` of the pixels of any `tileSize` square (a moved or missing control
    is small against the whole window but fills its tile). Every comparison
    uses the defaults; the self test varies them. */
struct ImageTolerance
{
    int channel = 8;
    double pixels = 0.002;
    double tile = 0.02;
    int tileSize = 32;
};

/** Compares rendered images with reference PNGs committed under
    tests/gui/references.

    The Windows build draws our typefaces from the same glyphs as this one,
    but what the platform still draws (a system face) or writes differently
    (file paths) can break the tolerance: there it has its own reference
    under references/windows, which it compares with instead. Remaking the
    references on Windows writes one there only where the shared reference
    does not hold, and removes one that is no longer needed.

    A comparison never writes the reference it compares against, and a
    missing reference fails. To make new references, run
    tools/update-gui-references.sh: it runs the GUI tests with
    LYRN_UPDATE_REFERENCES=1, under which matches() stores the rendering as
    the reference uncompared (only when its bytes changed, printing the file)
    and passes. On a failure the rendering (`<name>-actual.png`) and a diff
    image (`<name>-diff.png`: differing pixels in red over a faded reference,
    failing tiles framed in blue) go to the artifacts folder in the build
    tree, and their paths are printed; a match writes nothing.

    Render opaque images: PNG stores unpremultiplied colour, which does not
    round-trip for nearly transparent pixels. */
class ReferenceImages
{
public:
    /** platformFolder: this platform's own references, which take the place
        of the shared ones where they exist; none for the shared ones alone. */
    ReferenceImages (juce::File referenceFolder, juce::File artifactFolder, juce::File platformFolder = {});

    /** The committed references (with references/windows on Windows), with
        this build's artifacts folder. */
    static ReferenceImages committed();

    /** The committed references with references/windows, whichever platform
        compares: for the Windows build's windows, captured from here. */
    static ReferenceImages committedForWindows();

    /** `name` is the reference's file name without ".png". */
    testing::AssertionResult matches (const juce::Image& rendered, const juce::String& name,
                                      ImageTolerance tolerance = {}) const;

    /** True while tools/update-gui-references.sh remakes the references. */
    static bool updating();

    /** The component as createComponentSnapshot draws it, in a software ARGB image. */
    static juce::Image snapshot (juce::Component& component, float scale = 1.0f);

    /** The reference a rendering is compared with: this platform's own when
        it has one, else the shared one (it may not exist). */
    juce::File referenceFile (const juce::String& name) const;

private:
    juce::File sharedFile (const juce::String& name) const;
    juce::File platformFile (const juce::String& name) const;
    juce::File artifact (const juce::String& name, const char* kind) const;
    static bool writePng (const juce::Image& image, const juce::File& file);
    testing::AssertionResult replace (const juce::Image& rendered, const juce::File& file) const;
    testing::AssertionResult update (const juce::Image& rendered, const juce::String& name, ImageTolerance tolerance) const;
    testing::AssertionResult compare (const juce::Image& rendered, const juce::File& expectedFile, const juce::String& name,
                                      ImageTolerance tolerance, bool writeArtifacts) const;

    const juce::File references, artifacts, platformReferences;
};
} // namespace lyrntest
