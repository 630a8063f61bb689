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
    ReferenceImages (juce::File referenceFolder, juce::File artifactFolder);

    /** The committed references, with this build's artifacts folder. */
    static ReferenceImages committed();

    /** `name` is the reference's file name without ".png". */
    testing::AssertionResult matches (const juce::Image& rendered, const juce::String& name,
                                      ImageTolerance tolerance = {}) const;

    /** True while tools/update-gui-references.sh remakes the references. */
    static bool updating();

    /** The component as createComponentSnapshot draws it, in a software ARGB image. */
    static juce::Image snapshot (juce::Component& component, float scale = 1.0f);

    /** The reference's file (it may not exist). */
    juce::File referenceFile (const juce::String& name) const;

private:
    juce::File artifact (const juce::String& name, const char* kind) const;
    static bool writePng (const juce::Image& image, const juce::File& file);
    testing::AssertionResult replace (const juce::Image& rendered, const juce::File& file) const;

    const juce::File references, artifacts;
};
} // namespace lyrntest
