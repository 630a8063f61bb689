#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace lyrntest
{
/** How far a rendering may stray from its reference: every channel of every
    pixel within `channel` steps (of 255), except at most `pixels` pixels. */
struct ImageTolerance
{
    int channel = 2;
    int pixels = 0;
};

/** Compares rendered images with reference PNGs committed under
    tests/gui/references.

    A comparison never writes the reference it compares against. To make new
    references, run tools/update-gui-references.sh: it runs the GUI tests
    with LYRN_UPDATE_REFERENCES=1, under which matches() stores the rendering
    as the reference and compares nothing. On a mismatch the rendering and a
    diff image (pixels beyond the tolerance in red over a faded reference) go
    to the artifacts folder; a match writes nothing.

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

private:
    juce::File referenceFile (const juce::String& name) const;
    juce::File artifact (const juce::String& name, const char* kind) const;
    static bool writePng (const juce::Image& image, const juce::File& file);

    const juce::File references, artifacts;
};
} // namespace lyrntest
